// Runs of uninstall and setup on one server root at the same time: one waits for the other,
// and what it does afterwards rests on the records as they stand then.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

#include "installed_root.h"
#include "support/child_process.h"
#include "support/file_text.h"
#include "support/temp_dir.h"

namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;
using testsupport::runAsNobody;
using uninstalltest::InstalledRoot;
namespace fs = std::filesystem;

/// Makes the pre-uninstall program of tools stop on each of its runs until the test lets
/// it go: run n creates control/preun-tools-entered-n, then waits for preun-tools-go-n.
/// The program lies outside the root, so that it is still there after a removal.
class ToolsProgramGate {
public:
    explicit ToolsProgramGate(const InstalledRoot& installed) : control_(installed.package().controlDirectory()) {
        std::string program = installed.beside("gate/preun-tools.sh");
        fs::create_directories(installed.beside("gate"));
        fs::copy_file(installed.file("bin/preun-tools.sh"), program);
        setupprogram::replaceInFile(installed.file("setup/tools/tools.inf"), "PreUnInstall=   bin/preun-tools.sh\n",
                                    "PreUnInstall=   " + program + "\n");
        installed.package().runOnCache("preun-tools",
                                       "control='" + control_ + "'\n"
                                       "n=1\n"
                                       "while [ -e \"$control/preun-tools-entered-$n\" ]; do n=$((n + 1)); done\n"
                                       ": > \"$control/preun-tools-entered-$n\"\n"
                                       "while [ ! -e \"$control/preun-tools-go-$n\" ]; do sleep 0.05; done\n");
    }
    bool entered(int run) const { return setupprogram::waitForFile(path("entered", run)); }
    void release(int run) const { testsupport::writeFile(path("go", run), ""); }

private:
    std::string path(const char* what, int run) const {
        return control_ + "/preun-tools-" + what + "-" + std::to_string(run);
    }
    std::string control_;
};

/// The root goes with the last component when nothing is kept in it.
bool keepNothing(const InstalledRoot& installed) {
    return setupprogram::replaceInFile(installed.file("setup/web/web.inf"), "KeepFiles=   web/docs/keep.html\n", "");
}

long timesRun(const InstalledRoot& installed, const std::string& label) {
    std::vector<std::string> calls = installed.package().calls();
    return std::count(calls.begin(), calls.end(), label);
}

/// A root with a first uninstall that the gate holds in tools' pre-uninstall program and a
/// second one, which waits for the lock the first holds.
struct TwoUninstalls {
    /// Starts both; keepsFiles: whether the root keeps a file, or goes with its last component.
    testing::AssertionResult start(bool keepsFiles) {
        if (!installed.error().empty()) {
            return testing::AssertionFailure() << installed.error();
        }
        if (!keepsFiles && !keepNothing(installed)) {
            return testing::AssertionFailure() << "web.inf keeps a file still";
        }
        gate.emplace(installed);
        first = installed.startUninstall({"-s", "-force"}, "first");
        if (!gate->entered(1)) {
            return testing::AssertionFailure() << "the first uninstall never reached tools' program";
        }
        second = installed.startUninstall({"-s", "-force"}, "second");
        if (!second->waitForError("Another installation is changing " + installed.root())) {
            return testing::AssertionFailure() << "the second uninstall did not wait";
        }
        return testing::AssertionSuccess();
    }

    InstalledRoot installed;
    std::optional<ToolsProgramGate> gate;
    std::unique_ptr<setupprogram::SetupProcess> first;
    std::unique_ptr<setupprogram::SetupProcess> second;
};

const struct {
    const char* name;
    bool keepsFiles;
} kRoots[] = {{"a root that keeps a file", true}, {"a root that goes with its last component", false}};

// The second uninstall waited while the first emptied the setup directory and unlinked
// the lock file; the components it read are gone, so none of its programs runs again.
TEST(ConcurrentRuns, AnUninstallThatWaitedRunsNothingForComponentsAnotherRemoved) {
    for (const auto& root : kRoots) {
        SCOPED_TRACE(root.name);
        TwoUninstalls runs;
        ASSERT_TRUE(runs.start(root.keepsFiles));
        runs.gate->release(1);
        setupprogram::RunResult firstRun = runs.first->finish();
        runs.gate->release(2);  // only a run that removed the components again gets here
        setupprogram::RunResult secondRun = runs.second->finish();

        EXPECT_EQ(firstRun.exitCode, 0) << firstRun.out;
        EXPECT_EQ(secondRun.exitCode, 0) << secondRun.out;
        for (const char* label : {"preun-tools", "postun-tools", "preun-webcore", "preun-base", "postun-base"}) {
            EXPECT_EQ(timesRun(runs.installed, label), 1) << label;
        }
        EXPECT_THAT(secondRun.out, Not(HasSubstr("Uninstalling")));
        if (root.keepsFiles) {
            EXPECT_THAT(runs.installed.entries(), ElementsAre(".kelvora", "web", "web/docs", "web/docs/keep.html"));
        } else {
            EXPECT_FALSE(fs::exists(runs.installed.root())) << testing::PrintToString(runs.installed.entries());
        }
    }
}

// A setup that ran after the first uninstall emptied the root installs afresh, and the
// uninstall that waited all along leaves that installation alone.
TEST(ConcurrentRuns, AnUninstallThatWaitedLeavesAnInstallationMadeMeanwhile) {
    for (const auto& root : kRoots) {
        SCOPED_TRACE(root.name);
        TwoUninstalls runs;
        ASSERT_TRUE(runs.start(root.keepsFiles));
        runs.gate->release(1);
        EXPECT_EQ(runs.first->finish().exitCode, 0);
        setupprogram::RunResult setup = runs.installed.startSetup()->finish();
        runs.gate->release(2);
        setupprogram::RunResult secondRun = runs.second->finish();

        EXPECT_EQ(setup.exitCode, 0) << setup.out;
        EXPECT_THAT(setup.out, HasSubstr("Installation is complete."));
        EXPECT_EQ(secondRun.exitCode, 0) << secondRun.out;
        EXPECT_EQ(timesRun(runs.installed, "preun-tools"), 1);
        EXPECT_TRUE(fs::exists(runs.installed.file("tools/tool.txt")));
        EXPECT_TRUE(fs::exists(runs.installed.file("web/bin/webcore.txt")));
        EXPECT_THAT(testsupport::readFile(runs.installed.file("setup/setup.inf")),
                    HasSubstr("\nComponents=   base,web,tools\n"));
    }
}

/// Starts an uninstall, held in tools' pre-uninstall program, and a setup that waits for the
/// lock it holds; stops setup, so that it goes on only once the test has let it (SIGCONT),
/// and lets the uninstall finish. None, after a failure, when setup was not made to wait.
std::unique_ptr<setupprogram::SetupProcess> setupStoppedWhileAnUninstallRan(const InstalledRoot& installed) {
    ToolsProgramGate gate(installed);
    std::unique_ptr<setupprogram::SetupProcess> uninstall = installed.startUninstall({"-s", "-force"}, "uninstall");
    if (!gate.entered(1)) {
        ADD_FAILURE() << "the uninstall never reached tools' program";
        return nullptr;
    }
    std::unique_ptr<setupprogram::SetupProcess> setup = installed.startSetup();
    if (!setup->waitForError("Another installation is changing " + installed.root())) {
        ADD_FAILURE() << "setup did not wait";
        gate.release(1);
        return nullptr;
    }
    setup->signal(SIGSTOP);
    gate.release(1);
    EXPECT_EQ(uninstall->finish().exitCode, 0);
    return setup;
}

// The root lies in a directory everyone may write, with the sticky bit (as /tmp). While a
// setup waits for the lock, an uninstall removes the root and nobody puts something of its
// own in its place: setup makes nothing there, refuses the root and installs nothing.
TEST(ConcurrentRuns, ASetupThatWaitedRefusesWhatAnotherUserPutWhereTheRootWas) {
    const struct {
        const char* name;
        const char* command;
        const char* theirs;  ///< the directory of nobody's, beside the root
    } plantings[] = {
        {"a link to a directory of its own", "mkdir \"$1\" && ln -s \"$1\" \"$2\"", "theirs"},
        {"a directory of its own", "mkdir \"$2\"", "root"},
    };
    for (const auto& planting : plantings) {
        SCOPED_TRACE(planting.name);
        InstalledRoot installed;
        ASSERT_EQ(installed.error(), "");
        ASSERT_TRUE(keepNothing(installed));
        ASSERT_EQ(chmod(fs::path(installed.root()).parent_path().c_str(), 01777), 0);
        std::unique_ptr<setupprogram::SetupProcess> setup = setupStoppedWhileAnUninstallRan(installed);
        ASSERT_TRUE(setup);
        ASSERT_FALSE(fs::exists(installed.root()));
        std::string theirs = installed.beside(planting.theirs);
        testsupport::ChildResult planted = runAsNobody(planting.command, {theirs, installed.root()});
        ASSERT_EQ(planted.exitCode, 0) << planted.err;
        setup->signal(SIGCONT);
        setupprogram::RunResult result = setup->finish();

        EXPECT_EQ(result.exitCode, 1) << result.out;
        EXPECT_THAT(result.out, HasSubstr("ERROR: The directory " + installed.root() +
                                          " can be changed by users other than\n"));
        EXPECT_THAT(result.out, Not(HasSubstr("Installation is complete.")));
        EXPECT_TRUE(fs::is_empty(theirs)) << testing::PrintToString(installed.entries());
        EXPECT_EQ(timesRun(installed, "pre-base"), 0);
    }
}

// A component's destination lies in a directory everyone may write, with the sticky bit.
// While a setup waits for the lock, the destination is removed and nobody puts something in
// its place: setup refuses the destination and writes nothing there.
TEST(ConcurrentRuns, ASetupThatWaitedRefusesWhatAnotherUserPutWhereADestinationWas) {
    const struct {
        const char* name;
        const char* command;
        bool throughLink;  ///< whether what nobody put there leads to the directory "roots"
    } plantings[] = {
        {"a link to a directory of root's", "ln -s \"$1\" \"$2\"", true},
        {"a directory of its own", "mkdir \"$2\"", false},
    };
    for (const auto& planting : plantings) {
        SCOPED_TRACE(planting.name);
        testsupport::TempDir workspace;
        std::string shared = workspace.file("shared");
        std::string destination = shared + "/docs";
        InstalledRoot installed(uninstalltest::RootSpelling{}, {"webdocs", destination});
        ASSERT_EQ(installed.error(), "");
        ASSERT_EQ(chmod(workspace.path().c_str(), 0755), 0);
        ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
        std::string roots = workspace.file("roots");
        ASSERT_EQ(mkdir(roots.c_str(), 0755), 0);
        std::unique_ptr<setupprogram::SetupProcess> setup = setupStoppedWhileAnUninstallRan(installed);
        ASSERT_TRUE(setup);
        fs::remove_all(destination);
        testsupport::ChildResult planted = runAsNobody(planting.command, {roots, destination});
        ASSERT_EQ(planted.exitCode, 0) << planted.err;
        setup->signal(SIGCONT);
        setupprogram::RunResult result = setup->finish();

        EXPECT_EQ(result.exitCode, 1) << result.out;
        EXPECT_THAT(result.out,
                    HasSubstr("ERROR: The directory " + destination + " can be changed by users other than\n"));
        EXPECT_THAT(result.out, HasSubstr("destination for webdocs.\n"));
        EXPECT_THAT(result.out, Not(HasSubstr("Installation is complete.")));
        EXPECT_TRUE(fs::is_empty(planting.throughLink ? roots : destination));
        EXPECT_EQ(timesRun(installed, "pre-base"), 0);
    }
}

// Likewise for an uninstall that waited: nobody's link now leads to a directory shaped like
// a server root. The records this run read are gone, and nothing of that directory is touched:
// no file there is rewritten, and no lock file of root's is made there.
TEST(ConcurrentRuns, AnUninstallThatWaitedLeavesAloneWhatAnotherUserPutWhereTheRootWas) {
    const struct {
        const char* name;
        const char* files;  ///< what nobody makes in its directory
    } plantings[] = {
        {"with a lock file", ": > .kelvora && : > setup/.lock && : > setup/setup.inf && : > setup/setup.log"},
        {"without a lock file", ": > .kelvora && : > setup/setup.inf && : > setup/setup.log"},
    };
    for (const auto& planting : plantings) {
        SCOPED_TRACE(planting.name);
        TwoUninstalls runs;
        ASSERT_TRUE(runs.start(false));
        ASSERT_EQ(chmod(fs::path(runs.installed.root()).parent_path().c_str(), 01777), 0);
        runs.second->signal(SIGSTOP);
        runs.gate->release(1);
        EXPECT_EQ(runs.first->finish().exitCode, 0);
        ASSERT_FALSE(fs::exists(runs.installed.root()));
        std::string theirs = runs.installed.beside("theirs");
        testsupport::ChildResult planted = runAsNobody(
            std::string("mkdir -p \"$1/setup\" && cd \"$1\" && ") + planting.files + " && ln -s \"$1\" \"$2\"",
            {theirs, runs.installed.root()});
        ASSERT_EQ(planted.exitCode, 0) << planted.err;
        std::vector<std::string> before = setupprogram::fileIdentities(theirs);
        runs.second->signal(SIGCONT);
        setupprogram::RunResult secondRun = runs.second->finish();

        EXPECT_EQ(secondRun.exitCode, 0) << secondRun.out;
        EXPECT_THAT(secondRun.out, Not(HasSubstr("Uninstalling")));
        EXPECT_EQ(setupprogram::fileIdentities(theirs), before);
    }
}

/// The regular files of the root with their identities, but for the log that every run writes.
std::vector<std::string> filesBesidesTheLog(const InstalledRoot& installed) {
    std::vector<std::string> files = setupprogram::fileIdentities(installed.root());
    std::string log = installed.file("setup/setup.log ");
    files.erase(std::remove_if(files.begin(), files.end(),
                               [&](const std::string& file) { return file.compare(0, log.size(), log) == 0; }),
                files.end());
    return files;
}

// A lock file that cannot be locked stops setup and uninstall before they change anything;
// the run names the lock file and why.
TEST(ConcurrentRuns, ARunThatCannotTakeTheLockChangesNothing) {
    const struct {
        const char* name;
        std::function<int(const std::string&)> make;
    } lockFiles[] = {
        {"a directory", [](const std::string& path) { return mkdir(path.c_str(), 0700); }},
        {"a FIFO", [](const std::string& path) { return mkfifo(path.c_str(), 0600); }},
        {"a symbolic link", [](const std::string& path) { return symlink("setup.inf", path.c_str()); }},
    };
    for (const auto& lockFile : lockFiles) {
        SCOPED_TRACE(lockFile.name);
        InstalledRoot installed;
        ASSERT_EQ(installed.error(), "");
        std::string lock = installed.file("setup/.lock");
        fs::remove(lock);
        ASSERT_EQ(lockFile.make(lock), 0);
        std::vector<std::string> before = filesBesidesTheLog(installed);

        setupprogram::RunResult setup = installed.startSetup()->finish();
        setupprogram::RunResult uninstall = installed.startUninstall({"-s", "-force"}, "uninstall")->finish();

        for (const setupprogram::RunResult& run : {setup, uninstall}) {
            EXPECT_EQ(run.exitCode, 1) << run.out;
            EXPECT_THAT(run.out, HasSubstr("ERROR: Cannot lock " + lock + ": Not a regular file\n"));
        }
        EXPECT_THAT(setup.out, Not(HasSubstr("Installation is complete.")));
        EXPECT_THAT(uninstall.out, Not(HasSubstr("Uninstallation completed")));
        EXPECT_THAT(installed.package().calls(), ElementsAre());
        EXPECT_EQ(filesBesidesTheLog(installed), before);
    }
}

}  // namespace
