/*
 * Runs real shell scripts as the install and uninstall programs of a component and checks what
 * they were given. Layout supplies the directories, the answers file and a recorder script that
 * writes down its working directory, arguments and the mode of the answers file. A test builds a
 * product, calls one of its run methods, then compares the record and the returned status. The
 * last tests cover the interrupt signal and the protection of the answers file.
 */
#include <csignal>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

#include <gtest/gtest.h>

#include "component_program_fixture.h"
#include "installcore/component_program_answers.h"
#include "installcore/component_program_flags.h"
#include "installcore/product.h"
#include "package_fixture.h"

namespace {

using programs::expectedRecord;
using programs::Layout;

// Takes the exit code from bits 8 to 15 of a wait-style status: exit 7 arrives as 7 * 256 = 1792,
// and 1792 >> 8 is 7.
int exitCode(int status) {
    return (status >> 8) & 0xff;
}

// One call of runPreInstall with the arguments it should produce. The expected arguments are split
// in two because the answers file stands between them.
struct PreInstallCase {
    const char* what;
    const char* installType;
    const char* forceExpress;
    int runMode;
    bool installed;
    int umbrix;
    int reconfig;
    std::vector<std::string> middle;  ///< the arguments before "-f"
    std::vector<std::string> tail;    ///< the arguments after the cache path
};

class PreInstallCommand : public ::testing::TestWithParam<PreInstallCase> {};

TEST_P(PreInstallCommand, RunsInTheComponentsSourceDirectory) {
    const PreInstallCase& c = GetParam();
    Layout layout;
    layout.writeRecorder(layout.component() + "/preinst.sh");
    auto product = fixture::product({{"PreInstall", "preinst.sh"}, {"SourcePath", "comp"},
                                     {"ForceExpressInstall", c.forceExpress}});
    product->installed = c.installed;
    // These two flags are not part of the product, so every case sets both and cannot inherit them
    // from the case before.
    QenzUmbrix = c.umbrix;
    QenzReconfig = c.reconfig;

    EXPECT_EQ(product->runPreInstall(layout.root().c_str(), layout.package().c_str(), c.installType, c.runMode,
                                     "/var/log/setup.log", layout.cache().c_str()),
              0);
    // The program is named relative to its own directory, so this line holds only if the working
    // directory was changed first.
    std::string expected = "cwd=" + layout.component() + "\nprogram=./preinst.sh\n";
    for (const std::string& argument : c.middle) {
        expected += "arg=" + argument + "\n";
    }
    // The recorder adds the mode line right after the argument that follows "-f", hence its place
    // before the tail.
    expected += "arg=-f\narg=" + layout.cache() + "\nmode=600\n";
    for (const std::string& argument : c.tail) {
        expected += "arg=" + argument + "\n";
    }
    // The whole record is compared, so an extra, missing or reordered argument fails. The log path
    // is passed in every case but expected only in the silent one.
    EXPECT_EQ(layout.recorded(), expected) << c.what;
    EXPECT_FALSE(layout.substitutionRan());
}

// Forced express turns type 2 into 1 but leaves 3 alone, and no type counts as 2. "-r" follows the
// installed flag in the plain variant; in the integrated one it follows the reconfiguration flag,
// so an installed copy there gets "-S" alone.
INSTANTIATE_TEST_SUITE_P(
    Forms, PreInstallCommand,
    ::testing::Values(
        PreInstallCase{"no install type: typical", nullptr, "", 1, false, 0, 0, {"-m", "2"}, {}},
        PreInstallCase{"typical forced to express", "2", "True", 1, false, 0, 0, {"-m", "1"}, {}},
        PreInstallCase{"custom stays custom", "3", "true", 1, false, 0, 0, {"-m", "3"}, {}},
        PreInstallCase{"silent run", "2", "", 2, false, 0, 0, {"-s", "-l", "/var/log/setup.log"}, {}},
        PreInstallCase{"installed copy", "2", "", 1, true, 0, 0, {"-m", "2"}, {"-r"}},
        PreInstallCase{"integrated variant", "2", "", 1, true, 1, 0, {"-m", "2"}, {"-S"}},
        PreInstallCase{"integrated reconfiguration", "2", "", 1, false, 1, 1, {"-m", "2"}, {"-S", "-r"}}));

struct ExitCase {
    const char* what;
    // Replaces the recorder's final "exit 0", so the script ends this way after it has written its
    // record.
    std::string lastLine;
    int exitCode;
};

class PreInstallExit : public ::testing::TestWithParam<ExitCase> {};

TEST_P(PreInstallExit, IsReportedAsTheStatusExitCode) {
    Layout layout;
    layout.writeRecorder(layout.component() + "/preinst.sh", GetParam().lastLine);
    auto product = fixture::product({{"PreInstall", "preinst.sh"}, {"SourcePath", "comp"}});
    int status = product->runPreInstall(layout.root().c_str(), layout.package().c_str(), "2", 1, nullptr,
                                        layout.cache().c_str());
    EXPECT_EQ(exitCode(status), GetParam().exitCode) << GetParam().what;
}

// $$ is the script's own process, so it kills itself. A signal is reported as 128 plus its number,
// as shells do: SIGTERM is 15 and gives 143, SIGKILL is 9 and gives 137.
INSTANTIATE_TEST_SUITE_P(Codes, PreInstallExit,
                         ::testing::Values(ExitCase{"success", "exit 0", 0},
                                           ExitCase{"configured already", "exit 7", 7},
                                           ExitCase{"failure", "exit 1", 1},
                                           ExitCase{"killed by a signal is a failure", "kill -TERM $$", 128 + SIGTERM},
                                           ExitCase{"killed hard", "kill -KILL $$", 128 + SIGKILL}));

// No program is a success with status 0, while a program that cannot be started gives 127, the
// shell's code for a command not found.
TEST(PreInstall, WithoutAProgramNothingRunsAndAMissingOneFails) {
    Layout layout;
    auto none = fixture::product({{"PreInstall", ""}, {"SourcePath", "comp"}});
    EXPECT_EQ(none->runPreInstall(layout.root().c_str(), layout.package().c_str(), "2", 1, nullptr,
                                  layout.cache().c_str()),
              0);
    auto missing = fixture::product({{"PreInstall", "missing.sh"}, {"SourcePath", "comp"}});
    EXPECT_EQ(exitCode(missing->runPreInstall(layout.root().c_str(), layout.package().c_str(), "2", 1, nullptr,
                                              layout.cache().c_str())),
              127);
    // A runnable script of the same name lies in another directory, and the missing source
    // directory must not lead to it.
    layout.writeRecorder(layout.file("elsewhere/preinst.sh"));
    auto noDirectory = fixture::product({{"PreInstall", "preinst.sh"}, {"SourcePath", "gone"}});
    EXPECT_EQ(exitCode(noDirectory->runPreInstall(layout.root().c_str(), layout.package().c_str(), "2", 1, nullptr,
                                                  layout.cache().c_str())),
              127);
    // Every recorder run creates this file, so its absence shows that no script ran in any of the
    // three cases.
    EXPECT_FALSE(testsupport::fileExists(layout.record()));
}

TEST(PostInstall, RunsBelowTheServerRootOrByItsAbsolutePath) {
    Layout layout;
    layout.writeRecorder(layout.root() + "/bin/post install.sh");
    auto relative = fixture::product({{"PostInstall", "bin/post install.sh"}});
    // Adds "-r" to the arguments; the second product below leaves the flag unset and gets none.
    relative->installed = true;
    EXPECT_EQ(relative->runPostInstall(layout.root().c_str(), layout.package().c_str(), layout.cache().c_str(),
                                       nullptr),
              0);
    // The blank in "post install.sh" must reach the system as part of one path, not split it into
    // two words.
    EXPECT_EQ(layout.recorded(),
              expectedRecord(layout.root(), layout.root() + "/bin/post install.sh", {"-f", layout.cache(), "-r"}));

    std::string absolute = layout.file("tools/post.sh");
    layout.writeRecorder(absolute, "exit 7");
    auto byPath = fixture::product({{"PostInstall", absolute.c_str()}});
    EXPECT_EQ(exitCode(byPath->runPostInstall(layout.root().c_str(), layout.package().c_str(), layout.cache().c_str(),
                                              nullptr)),
              7);
    // An absolute path is used as it stands, yet the working directory is still the server root.
    // The recorder overwrites its file, so only this second run is in the record.
    EXPECT_EQ(layout.recorded(), expectedRecord(layout.root(), absolute, {"-f", layout.cache()}));
    EXPECT_FALSE(layout.substitutionRan());
}

// Unlike the install programs, these keep the caller's working directory. A relative program path
// is still looked up below the server root.
TEST(UninstallPrograms, RunInTheCurrentDirectoryWithTheAnswersFile) {
    Layout layout;
    layout.writeRecorder(layout.root() + "/bin/preun.sh");
    layout.writeRecorder(layout.file("moved/postun-post"), "exit 3");
    auto product = fixture::product({{"PreUnInstall", "bin/preun.sh"},
                                     {"PostUnInstall", layout.file("moved/postun-post").c_str()}});
    // Makes the program before the uninstall receive "-S"; the one after it is expected to run
    // without it even though the flag is still set.
    QenzUmbrix = 1;
    std::string here = std::filesystem::current_path().string();

    EXPECT_EQ(product->runPreUninstall(layout.root().c_str(), layout.cache().c_str()), 0);
    EXPECT_EQ(layout.recorded(), expectedRecord(here, layout.root() + "/bin/preun.sh", {"-f", layout.cache(), "-S"}));
    EXPECT_EQ(exitCode(product->runPostUninstall(layout.root().c_str(), layout.cache().c_str())), 3);
    EXPECT_EQ(layout.recorded(), expectedRecord(here, layout.file("moved/postun-post"), {"-f", layout.cache()}));
    EXPECT_FALSE(layout.substitutionRan());

    auto none = fixture::product({});
    EXPECT_EQ(none->runPreUninstall(layout.root().c_str(), layout.cache().c_str()), 0);
    EXPECT_EQ(none->runPostUninstall(layout.root().c_str(), layout.cache().c_str()), 0);
}

// Does nothing when called. Having a handler keeps SIGINT from ending the test process, and its
// address identifies the handler later.
void countInterrupt(int) {}

TEST(ComponentProgramRun, TheTerminalsInterruptGoesToTheProgramOnly) {
    Layout layout;
    // $PPID is the process that started the script, so the interrupt arrives while that process
    // waits for the script to finish.
    layout.writeRecorder(layout.root() + "/bin/post.sh", "kill -INT $PPID\nexit 0");
    struct sigaction handler {};
    handler.sa_handler = countInterrupt;
    sigemptyset(&handler.sa_mask);
    sigaction(SIGINT, &handler, nullptr);
    auto product = fixture::product({{"PostInstall", "bin/post.sh"}});

    // A status of 0 means the wait outlasted the interrupt and still collected the script's own
    // exit code.
    EXPECT_EQ(product->runPostInstall(layout.root().c_str(), layout.package().c_str(), layout.cache().c_str(),
                                      nullptr),
              0);
    struct sigaction after {};
    // With a null new action sigaction only reads the current one. Whatever the run did to SIGINT,
    // the caller's handler has to be in place again.
    sigaction(SIGINT, nullptr, &after);
    EXPECT_EQ(after.sa_handler, &countInterrupt);
}

TEST(ProgramAnswers, ArePrivateAndNeverWrittenThroughAForeignFile) {
    Layout layout;
    struct stat written {};
    ASSERT_EQ(stat(layout.cache().c_str(), &written), 0);
    // The mask drops the file type bits and keeps the permissions, including the set-id and sticky
    // bits.
    EXPECT_EQ(written.st_mode & 07777, 0600u);
    EXPECT_NE(testsupport::readFile(layout.cache()).find("ConfigDirectoryAdminPwd=   secret\n"), std::string::npos)
        << testsupport::readFile(layout.cache());

    InstallInfo answers;
    answers.setValue("ConfigDirectoryAdminPwd", "secret");
    // Overwriting is allowed when the existing file is already private, as the one written by
    // Layout is.
    EXPECT_EQ(saveProgramAnswers(answers, layout.cache().c_str()), 0);
    std::string shared = layout.file("shared.inf");
    testsupport::writeFile(shared, "");
    // Sets the mode explicitly, because the mode of a newly created file depends on the umask.
    // Others can read this file, so the password must not go into it.
    chmod(shared.c_str(), 0644);
    EXPECT_EQ(saveProgramAnswers(answers, shared.c_str()), -1);
    std::string link = layout.file("link.inf");
    // The link leads to the very file that was accepted above, so the refusal can only be due to
    // the link.
    std::filesystem::create_symlink(layout.cache(), link);
    EXPECT_EQ(saveProgramAnswers(answers, link.c_str()), -1);
    // The refused file is still empty, so the check comes before anything is written.
    EXPECT_EQ(testsupport::readFile(shared), "");
}

}  // namespace
