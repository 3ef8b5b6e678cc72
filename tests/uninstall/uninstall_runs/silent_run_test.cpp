// Silent runs of the uninstall program on installed server roots, against the test directory server.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <future>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "directory_server.h"
#include "installed_root.h"
#include "support/file_text.h"
#include "support/temp_dir.h"
#include "support/full_listener.h"
#include "support/silent_listener.h"

namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;
using uninstalltest::InstalledRoot;
using uninstalltest::recordLines;
namespace fs = std::filesystem;

const char* const kRemovalOrder[] = {"preun-tools",  "postun-tools",  "preun-webdocs", "postun-webdocs",
                                     "preun-webcore", "postun-webcore", "preun-base",    "postun-base"};

/// A line of the answers file as the programs read it.
/// A pre-uninstall program that fails and sends uninstall the signal once uninstall
/// catches it again, that is at its failure prompt (programs run with the terminal's
/// signals ignored).
std::string failAndSignalAtThePrompt(int number) {
    std::string n = std::to_string(number);
    return "#!/bin/sh\n"
           "(i=0\n"
           " while [ $i -lt 400 ]; do\n"
           "  caught=$(sed -n 's/^SigCgt:[[:space:]]*//p' /proc/$PPID/status)\n"
           "  [ $(( (0x$caught >> (" + n + " - 1)) & 1 )) -eq 1 ] && break\n"
           "  sleep 0.05; i=$((i + 1))\n"
           " done\n"
           " sleep 0.1; kill -" + n + " $PPID) &\n"
           "exit 1\n";
}

/// uninstall -s -force with a standard input that stays open for a while, so that the
/// failure prompt waits. The run ends with uninstall, not with the sleep.
testsupport::ChildResult uninstallWaitingAtThePrompt(const InstalledRoot& installed) {
    return testsupport::runCommand(
        {"bash", "-c", "exec \"$1\" -s -force < <(exec sleep 8 2>/dev/null)", "bash", installed.program()});
}

std::string answer(const std::string& key, const std::string& value) {
    return "\n" + key + "=   " + value + "\n";
}

std::string everyReplaced(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

std::vector<std::string> credentials(const std::string& password) {
    const dirtest::DirectoryFacts& facts = dirtest::facts();
    return {"-s", "-u", facts.rootDn, "-p", password, "-l", facts.url + "/" + facts.configSuffix};
}

TEST(SilentRun, RemovesEveryComponentInReverseOrderWithTheAnswersFile) {
    InstalledRoot installed;
    ASSERT_EQ(installed.error(), "");
    testsupport::ChildResult run = installed.uninstall(credentials(dirtest::facts().rootPassword));
    EXPECT_EQ(run.exitCode, 0) << run.out;
    EXPECT_THAT(run.out, HasSubstr("Uninstallation completed."));
    std::vector<std::string> expected(std::begin(kRemovalOrder), std::end(kRemovalOrder));
    EXPECT_EQ(installed.package().calls(), expected);

    for (const char* label : kRemovalOrder) {
        std::string record = installed.package().record(label);
        EXPECT_THAT(recordLines(record, "cwd="), ElementsAre("/tmp")) << label;
        std::vector<std::string> arguments = recordLines(record, "arg=");
        ASSERT_EQ(arguments.size(), 2u) << label;
        EXPECT_EQ(arguments[0], "-f");
        EXPECT_THAT(arguments[1], HasSubstr(installed.temporaryDirectory() + "/uninstall."));
        EXPECT_THAT(recordLines(record, "mode="), ElementsAre("600")) << label;
        EXPECT_THAT(record, HasSubstr(answer("ServerRoot", installed.root())));
        EXPECT_THAT(record, HasSubstr(answer("ConfigDirectoryAdminID", dirtest::facts().rootDn)));
        EXPECT_THAT(record, HasSubstr(answer("ConfigDirectoryAdminPwd", dirtest::facts().rootPassword)));
    }
    // The post-uninstall programs were moved aside, run there, and deleted.
    EXPECT_FALSE(fs::exists(installed.file("postun-tools.sh-post")));
    // What the records keep stays, with the directories that lead to it; the root stays with it.
    EXPECT_THAT(installed.entries(), ElementsAre(".kelvora", "web", "web/docs", "web/docs/keep.html"));
    // Nothing of the answers file is left.
    EXPECT_TRUE(fs::is_empty(installed.temporaryDirectory()));
}

// A closed output ends no run: uninstall goes on to its end and leaves no answers file.
TEST(SilentRun, AClosedOutputEndsNoRunAndLeavesNoAnswersFile) {
    InstalledRoot installed;
    ASSERT_EQ(installed.error(), "");
    testsupport::ChildResult run = testsupport::runWithOutputClosed({installed.program(), "-s", "-force"});

    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    std::vector<std::string> expected(std::begin(kRemovalOrder), std::end(kRemovalOrder));
    EXPECT_EQ(installed.package().calls(), expected);
    EXPECT_THAT(installed.entries(), ElementsAre(".kelvora", "web", "web/docs", "web/docs/keep.html"));
    EXPECT_TRUE(fs::is_empty(installed.temporaryDirectory()));
}

// Without kept files an install-uninstall cycle leaves nothing behind: the server root goes.
TEST(SilentRun, InstallUninstallCycleLeavesNothingBehind) {
    InstalledRoot installed;
    ASSERT_EQ(installed.error(), "");
    std::string record = installed.file("setup/web/web.inf");
    std::string text = testsupport::readFile(record);
    size_t keep = text.find("KeepFiles");
    ASSERT_NE(keep, std::string::npos);
    testsupport::writeFile(record, text.erase(keep, text.find('\n', keep) + 1 - keep));
    testsupport::writeFile(installed.file("uninstall.inf"), "written by others\n");

    testsupport::ChildResult run = installed.uninstall({"-s", "-force"});
    EXPECT_EQ(run.exitCode, 0) << run.out;
    EXPECT_FALSE(fs::exists(installed.root())) << testing::PrintToString(installed.entries());
    EXPECT_TRUE(fs::is_empty(installed.temporaryDirectory()));
}

// However the script spelled the server root, the records name it in one form, and
// uninstall started from the physical root finds every file.
TEST(SilentRun, AServerRootSpelledOtherwiseIsRecordedAndRemovedInItsOneForm) {
    const struct {
        const char* name;
        uninstalltest::RootSpelling spelling;
    } cases[] = {
        {"a link to the root", {{{"link", "root"}}, "link"}},
        {"a linked parent", {{{"parent", "."}}, "parent/root"}},
        {"a path with ..", {{}, "tmp/../root"}},
    };
    for (const auto& check : cases) {
        SCOPED_TRACE(check.name);
        InstalledRoot installed(check.spelling);
        ASSERT_EQ(installed.error(), "");
        EXPECT_THAT(testsupport::readFile(installed.file("setup/tools/tools.log")),
                    HasSubstr(installed.file("tools/tool.txt")));

        testsupport::ChildResult run = installed.uninstall({"-s", "-force"});
        EXPECT_EQ(run.exitCode, 0) << run.out;
        EXPECT_THAT(run.out, HasSubstr("Uninstallation completed."));
        EXPECT_THAT(installed.entries(), ElementsAre(".kelvora", "web", "web/docs", "web/docs/keep.html"));
    }
}

// Files the removal cannot reach, such as those a record names through another spelling
// of the root, stay findable: the component keeps its file log and records, and the run fails.
TEST(SilentRun, AComponentWhoseFilesStayKeepsItsFileLogAndRecords) {
    for (const std::string spelling : {"link", "root/../root"}) {
        SCOPED_TRACE(spelling);
        InstalledRoot installed;
        ASSERT_EQ(installed.error(), "");
        std::filesystem::create_directory_symlink("root", installed.beside("link"));
        std::string logPath = installed.file("setup/tools/tools.log");
        std::string spelled = everyReplaced(testsupport::readFile(logPath), installed.root() + "/",
                                            installed.beside(spelling) + "/");
        testsupport::writeFile(logPath, spelled);

        testsupport::ChildResult run = installed.uninstall({"-s", "-force"});
        EXPECT_EQ(run.exitCode, 1) << run.out;
        EXPECT_THAT(run.out,
                    HasSubstr("installed files of Fixture Tools could not be removed; its records are kept.\n"));
        EXPECT_THAT(run.out, Not(HasSubstr("Uninstallation completed.")));
        EXPECT_TRUE(fs::exists(installed.file("tools/tool.txt")));
        EXPECT_EQ(testsupport::readFile(logPath), spelled);
        EXPECT_TRUE(fs::exists(installed.file("setup/tools/tools.inf")));
        // The others went; the base stays for the component that stays.
        EXPECT_THAT(testsupport::readFile(installed.file("setup/setup.inf")),
                    HasSubstr(answer("Components", "base,tools")));
        EXPECT_FALSE(fs::exists(installed.file("web/conf/web.conf")));
    }
}

// A file log that is no regular file is not read: a FIFO is not waited on. The component's
// files and records stay, and the run ends.
TEST(SilentRun, AFileLogThatIsNoRegularFileIsNotRead) {
    for (const char* kind : {"fifo", "directory"}) {
        SCOPED_TRACE(kind);
        InstalledRoot installed;
        ASSERT_EQ(installed.error(), "");
        std::string logPath = installed.file("setup/tools/tools.log");
        ASSERT_TRUE(fs::remove(logPath));
        ASSERT_EQ(std::string(kind) == "fifo" ? mkfifo(logPath.c_str(), 0600) : mkdir(logPath.c_str(), 0700), 0);

        std::unique_ptr<setupprogram::SetupProcess> uninstall = installed.startUninstall({"-s", "-force"});
        ASSERT_TRUE(uninstall->waitForExit()) << "uninstall waits on the file log";
        setupprogram::RunResult run = uninstall->finish();
        EXPECT_EQ(run.exitCode, 1) << run.out;
        EXPECT_THAT(run.out,
                    HasSubstr("installed files of Fixture Tools could not be removed; its records are kept.\n"));
        EXPECT_TRUE(fs::exists(installed.file("tools/tool.txt")));
        EXPECT_TRUE(fs::exists(installed.file("setup/tools/tools.inf")));
        EXPECT_FALSE(fs::exists(installed.file("web/conf/web.conf")));
    }
}

// Entries that removal never touches on principle, a copy outside the root or a file below a
// directory that became a link, are named and stay; they do not hold the component.
TEST(SilentRun, EntriesRemovalNeverTouchesAreNamedAndKeepNoRecords) {
    const struct {
        const char* name;
        std::function<std::string(const InstalledRoot&)> leave;  ///< the path of what stays
    } cases[] = {
        {"a dated copy outside the root",
         [](const InstalledRoot& root) {
             std::string copy = root.beside("etc/app.conf.20260101000000");
             fs::create_directories(root.beside("etc"));
             testsupport::writeFile(copy, "saved\n");
             std::string log = root.file("setup/tools/tools.log");
             testsupport::writeFile(log, testsupport::readFile(log) + copy + "\n");
             return copy;
         }},
        {"a directory that is a link inside the root",
         [](const InstalledRoot& root) {
             fs::rename(root.file("tools"), root.beside("tools-elsewhere"));
             fs::create_directory_symlink(root.beside("tools-elsewhere"), root.file("tools"));
             return root.file("tools/tool.txt");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        InstalledRoot installed;
        ASSERT_EQ(installed.error(), "");
        std::string left = c.leave(installed);

        testsupport::ChildResult run = installed.uninstall({"-s", "-force"});
        EXPECT_EQ(run.exitCode, 0) << run.out;
        EXPECT_THAT(run.out, HasSubstr(left));
        EXPECT_THAT(run.out, HasSubstr("Uninstallation completed."));
        EXPECT_THAT(run.out, Not(HasSubstr("ERROR")));
        EXPECT_TRUE(fs::exists(left));
        EXPECT_FALSE(fs::exists(installed.file("setup")));
        EXPECT_THAT(installed.package().calls(), testing::Contains("preun-tools"));
    }
}

// A hidden entry whose files stayed is tried again with the last visible entry (its
// pre-uninstall program went with its files, and the prompt is answered yes); once it
// goes, nothing of the first attempt is reported.
TEST(SilentRun, AnEntryRemovedOnItsSecondAttemptIsNotReportedAsLeft) {
    InstalledRoot installed;
    ASSERT_EQ(installed.error(), "");
    std::string stuck = installed.file("web/conf/web.conf");
    uninstalltest::ImmutableFile immutable(stuck);
    if (!immutable.isSet()) {
        GTEST_SKIP() << "this file system keeps no immutable flag";
    }
    installed.package().runOnCache("postun-webcore", "chattr -i '" + stuck + "'\n");

    testsupport::ChildResult run = installed.uninstall({"-s", "-force"}, "y\n");
    immutable.clear();
    EXPECT_EQ(run.exitCode, 0) << run.out;
    EXPECT_THAT(run.out, Not(HasSubstr("ERROR:")));
    EXPECT_THAT(run.out, HasSubstr("Uninstallation completed."));
    EXPECT_THAT(run.out, HasSubstr("ERROR. Failure uninstalling Fixture Web Core."));
    EXPECT_FALSE(fs::exists(stuck));
    EXPECT_FALSE(fs::exists(installed.file("setup")));
}

// Records that cannot be written are named and fail the run; those written agree with
// what is on disk.
TEST(SilentRun, ARecordThatCannotBeChangedFailsTheRun) {
    InstalledRoot installed;
    ASSERT_EQ(installed.error(), "");
    std::string packageRecord = installed.file("setup/setup.inf");
    uninstalltest::ImmutableFile immutable(packageRecord);
    if (!immutable.isSet()) {
        GTEST_SKIP() << "this file system keeps no immutable flag";
    }
    testsupport::ChildResult run = installed.uninstall({"-s", "-force"});
    immutable.clear();
    EXPECT_EQ(run.exitCode, 1) << run.out;
    EXPECT_THAT(run.out, HasSubstr("ERROR: Cannot remove " + packageRecord + ": "));
    EXPECT_THAT(run.out, Not(HasSubstr("Uninstallation completed.")));
    EXPECT_FALSE(fs::exists(installed.file("tools/tool.txt")));
    EXPECT_FALSE(fs::exists(installed.file("setup/tools")));
}

TEST(SilentRun, CredentialChecksStopTheRunUnlessForced) {
    const dirtest::DirectoryFacts& facts = dirtest::facts();
    std::string url = facts.url + "/" + facts.configSuffix;
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        const char* message;
    } cases[] = {
        {"wrong password", credentials("not-the-password"),
         "ERROR: authetication failure. Please re-enter configuration ID and password\n"},
        {"no password", {"-s", "-u", facts.rootDn, "-l", url},
         "ERROR: please specify configuration admin ID and password\n"},
        {"secure URL", {"-s", "-u", facts.rootDn, "-p", "x", "-l", "LDAPS://127.0.0.1:636/o=x"},
         "ERROR: can't run silent installation due to default SSL enabled\nConfig Directory. Please specify "
         "Non-SSL enabled Config Directory\nthrough command line option -l <LdapURL>\n"},
    };
    for (const Case& check : cases) {
        InstalledRoot installed;
        ASSERT_EQ(installed.error(), "");
        testsupport::ChildResult refused = installed.uninstall(check.arguments);
        EXPECT_EQ(refused.exitCode, 1) << check.name;
        EXPECT_THAT(refused.out, HasSubstr(check.message)) << check.name;
        EXPECT_TRUE(installed.package().calls().empty()) << check.name;
        EXPECT_TRUE(fs::exists(installed.file("tools/tool.txt"))) << check.name;

        std::vector<std::string> forced = check.arguments;
        forced.push_back("-force");
        testsupport::ChildResult run = installed.uninstall(forced);
        EXPECT_EQ(run.exitCode, 0) << check.name;
        EXPECT_THAT(run.out, Not(HasSubstr("ERROR:"))) << check.name;
        EXPECT_FALSE(fs::exists(installed.file("tools/tool.txt"))) << check.name;
    }
}

// A configuration directory that accepts connections and never answers: the check gives up
// at the time limit and the run ends naming it, with nothing removed; -force goes on without it.
TEST(SilentRun, AConfigurationDirectoryThatNeverAnswersEndsTheRunUnlessForced) {
    testsupport::SilentListener silent;
    std::string url = "ldap://127.0.0.1:" + std::to_string(silent.port()) + "/o=VelmoraRoot";
    std::vector<std::string> arguments{"-s", "-u", dirtest::facts().rootDn, "-p", "secret", "-l", url};
    // A root's workspace is made in the TMPDIR the root before it set: the one whose
    // TMPDIR must stay empty comes second.
    InstalledRoot forcedRoot;
    ASSERT_EQ(forcedRoot.error(), "");
    InstalledRoot refusedRoot;
    ASSERT_EQ(refusedRoot.error(), "");
    std::vector<std::string> before = refusedRoot.entries();

    // Both runs wait out the time limit, so they wait side by side, each with its own TMPDIR.
    auto startRun = [](const InstalledRoot& root, std::vector<std::string> arguments) {
        return std::async(std::launch::async, [&root, arguments] {
            std::vector<std::string> argv{"env", "TMPDIR=" + root.temporaryDirectory(), root.program()};
            argv.insert(argv.end(), arguments.begin(), arguments.end());
            return testsupport::runCommand(argv);
        });
    };
    std::future<testsupport::ChildResult> refusedRun = startRun(refusedRoot, arguments);
    arguments.push_back("-force");
    std::future<testsupport::ChildResult> forcedRun = startRun(forcedRoot, arguments);

    testsupport::ChildResult refused = refusedRun.get();
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.out, "ERROR: the configuration directory " + url + " did not answer in time\n");
    EXPECT_TRUE(refusedRoot.package().calls().empty());
    EXPECT_EQ(refusedRoot.entries(), before);
    EXPECT_TRUE(fs::is_empty(refusedRoot.temporaryDirectory()));

    testsupport::ChildResult forced = forcedRun.get();
    EXPECT_EQ(forced.exitCode, 0);
    EXPECT_THAT(forced.out, HasSubstr("Uninstallation completed."));
    EXPECT_FALSE(fs::exists(forcedRoot.file("tools/tool.txt")));
}

// A configuration directory whose backlog is full never completes the connection: the
// connect limit ends the check, which names it rather than the credentials.
TEST(SilentRun, AConfigurationDirectoryThatNeverConnectsEndsTheRun) {
    testsupport::FullListener full;
    InstalledRoot installed;
    ASSERT_EQ(installed.error(), "");
    std::vector<std::string> before = installed.entries();
    std::string url = "ldap://127.0.0.1:" + std::to_string(full.port()) + "/o=VelmoraRoot";
    testsupport::ChildResult run = installed.uninstall({"-s", "-u", dirtest::facts().rootDn, "-p", "secret", "-l", url});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "ERROR: the configuration directory " + url + " did not answer in time\n");
    EXPECT_TRUE(installed.package().calls().empty());
    EXPECT_EQ(installed.entries(), before);
}

TEST(SilentRun, PasswordIsNotLeftOnTheCommandLine) {
    InstalledRoot installed;
    ASSERT_EQ(installed.error(), "");
    std::string seen = installed.package().controlDirectory() + "/command-line";
    testsupport::writeFile(installed.file("bin/preun-tools.sh"),
                           "#!/bin/sh\ntr '\\0' ' ' < /proc/$PPID/cmdline > '" + seen + "'\n");
    testsupport::ChildResult run = installed.uninstall(credentials(dirtest::facts().rootPassword));
    EXPECT_EQ(run.exitCode, 0) << run.out;
    std::string commandLine = testsupport::readFile(seen);
    EXPECT_THAT(commandLine, HasSubstr(" -p "));
    EXPECT_THAT(commandLine, Not(HasSubstr(dirtest::facts().rootPassword)));
}

TEST(SilentRun, NothingIsRemovedWithoutAnAnswersFile) {
    InstalledRoot installed;
    ASSERT_EQ(installed.error(), "");
    std::vector<std::string> before = installed.entries();
    setenv("TMPDIR", installed.file("no-such-directory").c_str(), 1);
    testsupport::ChildResult run = installed.uninstall({"-s", "-force"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_THAT(run.out, HasSubstr("ERROR: cannot write the answers file for the uninstall programs in " +
                                   installed.file("no-such-directory") + ": nothing removed\n"));
    EXPECT_TRUE(installed.package().calls().empty());
    EXPECT_EQ(installed.entries(), before);
}

TEST(SilentRun, StartedByARelativeNameTheServerRootIsWhereTheProgramIs) {
    // From the root by its own name, and from a directory beside the root.
    for (const char* command : {"cd \"$1\" && ./uninstall -s -force",
                                "mkdir -p \"$1/../beside\" && cd \"$1/../beside\" && ../root/uninstall -s -force"}) {
        InstalledRoot installed;
        ASSERT_EQ(installed.error(), "");
        testsupport::ChildResult run = testsupport::runCommand({"sh", "-c", command, "sh", installed.root()});
        EXPECT_EQ(run.exitCode, 0) << run.out;
        EXPECT_THAT(installed.entries(), ElementsAre(".kelvora", "web", "web/docs", "web/docs/keep.html"))
            << command;
    }
}

// The root is judged as the program's path is written: started through nobody's link in a
// directory everyone may write (as /tmp), uninstall removes nothing; through root's, all.
TEST(SilentRun, StartedThroughAnotherUsersLinkNothingIsRemoved) {
    for (bool byNobody : {true, false}) {
        SCOPED_TRACE(byNobody ? "nobody's link" : "root's link");
        testsupport::TempDir shared;
        ASSERT_EQ(chmod(shared.path().c_str(), 01777), 0);
        InstalledRoot installed;
        ASSERT_EQ(installed.error(), "");
        std::string link = shared.file("root");
        if (byNobody) {
            testsupport::ChildResult planted = testsupport::runAsNobody("ln -s \"$1\" \"$2\"", {installed.root(), link});
            ASSERT_EQ(planted.exitCode, 0) << planted.err;
        } else {
            fs::create_directory_symlink(installed.root(), link);
        }
        std::vector<std::string> before = installed.entries();

        testsupport::ChildResult run = testsupport::runCommand({link + "/uninstall", "-s", "-force"});
        if (byNobody) {
            EXPECT_EQ(run.exitCode, 1) << run.out;
            EXPECT_THAT(run.out, HasSubstr("ERROR: " + link + " on the way to the server root " + link +
                                           " can be changed by users other than root and the running user\n"));
            EXPECT_EQ(installed.entries(), before);
            EXPECT_THAT(installed.package().calls(),
                        testing::Each(Not(testing::AnyOf(testing::StartsWith("preun-"), testing::StartsWith("postun-")))));
        } else {
            EXPECT_EQ(run.exitCode, 0) << run.out;
            EXPECT_THAT(installed.entries(), ElementsAre(".kelvora", "web", "web/docs", "web/docs/keep.html"));
        }
    }
}

TEST(SilentRun, IntegratedVariantLeavesTheRecords) {
    InstalledRoot installed;
    ASSERT_EQ(installed.error(), "");
    testsupport::ChildResult run = installed.uninstall({"-s", "-force", "-S"});
    EXPECT_EQ(run.exitCode, 0) << run.out;
    EXPECT_THAT(recordLines(installed.package().record("preun-tools"), "arg="), ElementsAre("-f", testing::_, "-S"));
    EXPECT_THAT(recordLines(installed.package().record("postun-tools"), "arg="), ElementsAre("-f", testing::_));
    EXPECT_FALSE(fs::exists(installed.file("tools/tool.txt")));
    EXPECT_TRUE(fs::exists(installed.file("setup/setup.inf")));
    EXPECT_TRUE(fs::exists(installed.file("setup/tools/tools.inf")));
}

TEST(SilentRun, InterruptDuringTheRemovalLeavesNoAnswersFile) {
    InstalledRoot installed;
    ASSERT_EQ(installed.error(), "");
    // The program fails; the interrupt comes while the failure prompt waits for an answer
    // (programs themselves run with interrupts ignored).
    testsupport::writeFile(installed.file("bin/preun-webdocs.sh"), failAndSignalAtThePrompt(SIGINT));
    testsupport::ChildResult run = uninstallWaitingAtThePrompt(installed);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_THAT(run.out, HasSubstr("\nInterrupt [2]. Uninstallation aborts.\n"));
    EXPECT_TRUE(fs::is_empty(installed.temporaryDirectory()));
    // What went before stays removed; the records are not cleaned up.
    EXPECT_FALSE(fs::exists(installed.file("tools/tool.txt")));
    EXPECT_TRUE(fs::exists(installed.file("web/conf/web.conf")));
    EXPECT_TRUE(fs::exists(installed.file("setup/tools/tools.inf")));
}

// Whichever signal ends the run, the answers file with the administrator's password goes
// with its directory: a termination or hang-up while a program runs (the terminal's
// interrupt and quit keys belong to the program then), any of them at the failure prompt.
TEST(SilentRun, EverySignalThatEndsTheRunRemovesTheAnswersFile) {
    const struct {
        int number;
        std::string program;
    } cases[] = {
        {SIGTERM, "#!/bin/sh\nkill -TERM $PPID\nsleep 2\n"},
        {SIGHUP, "#!/bin/sh\nkill -HUP $PPID\nsleep 2\n"},
        {SIGQUIT, failAndSignalAtThePrompt(SIGQUIT)},
        {SIGHUP, failAndSignalAtThePrompt(SIGHUP)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        InstalledRoot installed;
        ASSERT_EQ(installed.error(), "");
        testsupport::writeFile(installed.file("bin/preun-webdocs.sh"), c.program);
        testsupport::ChildResult run = uninstallWaitingAtThePrompt(installed);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_THAT(run.out,
                    HasSubstr("\nInterrupt [" + std::to_string(c.number) + "]. Uninstallation aborts.\n"));
        EXPECT_TRUE(fs::is_empty(installed.temporaryDirectory()));
        EXPECT_TRUE(fs::exists(installed.file("web/docs/index.html")));
    }
}

const char kToolsStay[] = "ERROR: Fixture Tools stays installed; its records are kept.\n";
const char kBaseStays[] = "ERROR: Fixture Base stays installed; its records are kept.\n";

TEST(SilentRun, FailedPreUninstallProgramAsksWhetherToGoOn) {
    struct Case {
        const char* input;
        bool toolsRemoved;
    } cases[] = {{"n\n", false}, {"\n", false}, {"", false}, {"yes\n", true}};
    for (const Case& check : cases) {
        SCOPED_TRACE(check.input);
        InstalledRoot installed;
        ASSERT_EQ(installed.error(), "");
        installed.package().setExit("preun-tools", "3");
        testsupport::ChildResult run = installed.uninstall({"-s", "-force"}, check.input);
        // The answer read from a file is not echoed: the question's line is ended for it.
        EXPECT_THAT(run.out,
                    HasSubstr("ERROR. Failure uninstalling Fixture Tools. Do you want to continue [n]? \n"));
        EXPECT_EQ(fs::exists(installed.file("tools/tool.txt")), !check.toolsRemoved);
        std::string setupInf = testsupport::readFile(installed.file("setup/setup.inf"));
        if (check.toolsRemoved) {
            EXPECT_EQ(run.exitCode, 0) << run.out;
            EXPECT_THAT(run.out, HasSubstr("Uninstallation completed."));
            EXPECT_FALSE(fs::exists(installed.file("setup")));
        } else {
            // The failed component keeps its record; the others went, the base stays for it.
            // The run names both.
            EXPECT_EQ(run.exitCode, 1) << run.out;
            EXPECT_THAT(run.out, HasSubstr(kToolsStay));
            EXPECT_THAT(run.out, HasSubstr(kBaseStays));
            EXPECT_THAT(run.out, Not(HasSubstr("Uninstallation completed.")));
            EXPECT_THAT(setupInf, HasSubstr(answer("Components", "base,tools"))) << setupInf;
            EXPECT_TRUE(fs::exists(installed.file("setup/tools/tools.inf")));
            EXPECT_FALSE(fs::exists(installed.file("web/conf/web.conf")));
        }
    }
}

// A run killed once a component's files and programs went leaves its records: every later
// run fails on the missing pre-uninstall program, keeps the component and names it.
TEST(SilentRun, AComponentAKilledRunLeftInTheRecordsIsNamedAsStaying) {
    InstalledRoot installed;
    ASSERT_EQ(installed.error(), "");
    installed.package().setExit("postun-tools", "signal-parent-KILL");
    testsupport::ChildResult killed = installed.uninstall({"-s", "-force"});
    ASSERT_EQ(killed.signal, SIGKILL) << killed.out;
    ASSERT_FALSE(fs::exists(installed.file("bin/preun-tools.sh")));
    ASSERT_FALSE(fs::exists(installed.file("tools/tool.txt")));
    ASSERT_TRUE(fs::exists(installed.file("setup/tools/tools.inf")));
    installed.package().setExit("postun-tools", "0");

    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        testsupport::ChildResult again = installed.uninstall({"-s", "-force"});
        EXPECT_EQ(again.exitCode, 1) << again.out;
        EXPECT_THAT(again.out, HasSubstr("ERROR. Failure uninstalling Fixture Tools."));
        EXPECT_THAT(again.out, HasSubstr(kToolsStay));
        EXPECT_THAT(again.out, Not(HasSubstr("Uninstallation completed.")));
        EXPECT_TRUE(fs::exists(installed.file("setup/tools/tools.inf")));
        EXPECT_THAT(testsupport::readFile(installed.file("setup/setup.inf")),
                    HasSubstr(answer("Components", "base,tools")));
    }
}

// The kept file, edited since, stays, matched relative to the component's destination
// wherever that lies: outside the server root, inside it, or holding it.
TEST(SilentRun, RemovesAComponentFromTheDestinationTheScriptGaveIt) {
    const struct {
        const char* name;
        const char* nickname;
        const char* record;  ///< the record, below the setup directory, that carries the destination
        const char* removed;
        const char* kept;         ///< KeepFiles, relative to the destination
        const char* destination;  ///< relative to the server root; none: a directory outside it
        const char* rootPlace;    ///< the server root, relative to the private directory
    } cases[] = {
        {"tools", "tools", "tools/tools.inf", "tools/tool.txt", nullptr, nullptr, "root"},
        {"webdocs", "webdocs", "web/web.inf", "web/docs/index.html", "web/docs/keep.html", nullptr, "root"},
        {"webdocs inside the server root", "webdocs", "web/web.inf", "web/docs/index.html", "web/docs/keep.html",
         "docsarea", "root"},
        {"webdocs in a destination that holds the server root <d>/p/web", "webdocs", "web/web.inf",
         "web/docs/index.html", "web/docs/keep.html", "..", "p/web"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir outside;
        uninstalltest::RootSpelling spelling;
        spelling.place = c.rootPlace;
        InstalledRoot installed(spelling, {c.nickname, c.destination ? std::string(c.destination) : outside.path()});
        ASSERT_EQ(installed.error(), "");
        std::string destination =
            c.destination ? fs::canonical(installed.file(c.destination)).string() : outside.path();
        ASSERT_TRUE(fs::exists(destination + "/" + c.removed));
        EXPECT_THAT(testsupport::readFile(installed.file(std::string("setup/") + c.record)),
                    HasSubstr("\nDestination=   " + destination + "\n"));
        if (c.kept) {
            testsupport::writeFile(destination + "/" + c.kept, "<p>edited</p>\n");
        }

        testsupport::ChildResult run = installed.uninstall({"-s", "-force"});
        EXPECT_EQ(run.exitCode, 0) << run.out;
        EXPECT_THAT(installed.package().calls(), testing::Contains("preun-" + std::string(c.nickname)));
        EXPECT_FALSE(fs::exists(destination + "/" + c.removed));
        if (c.kept) {
            EXPECT_EQ(testsupport::readFile(destination + "/" + c.kept), "<p>edited</p>\n");
        }
    }
}

/// Replaces the first occurrence of from in the file's text.
void editFile(const std::string& path, const std::string& from, const std::string& to) {
    std::string text = testsupport::readFile(path);
    size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from << " in " << path;
    testsupport::writeFile(path, text.replace(at, from.size(), to));
}

TEST(SilentRun, KeepsTheRecordsASetupAddedWhileTheRunWaitedForTheServerRoot) {
    const struct {
        const char* name;
        std::function<void(const InstalledRoot&)> install;  ///< what the other setup recorded
        const char* components;                            ///< setup.inf's list afterwards
        const char* record;                                 ///< a record that stays
        const char* recordComponents;                       ///< its list afterwards ("": none)
    } cases[] = {
        {"a component",
         [](const InstalledRoot& root) {
             editFile(root.file("setup/setup.inf"), "\nComponents=   base,web,tools\n",
                      "\nComponents=   base,web,tools,extra\n[extra]\nComponentInfoFile=   extra/extra.inf\n");
             fs::create_directories(root.file("setup/extra"));
             testsupport::writeFile(root.file("setup/extra/extra.inf"), "[General]\nName=   Extra\nNickName=   extra\n");
         },
         "extra", "setup/extra/extra.inf", ""},
        {"a sub-component of a component being removed",
         [](const InstalledRoot& root) {
             editFile(root.file("setup/web/web.inf"), "\nComponents=   webcore,webdocs\n",
                      "\nComponents=   webcore,webdocs,webextra\n");
             testsupport::writeFile(root.file("setup/web/web.inf"),
                                    testsupport::readFile(root.file("setup/web/web.inf")) +
                                        "\n[webextra]\nName=   Web Extra\nNickName=   webextra\n");
         },
         "web", "setup/web/web.inf", "webextra"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        InstalledRoot installed;
        ASSERT_EQ(installed.error(), "");
        // This test holds the server root's lock as a setup would while it installs.
        int lock = open(installed.file("setup/.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_EQ(flock(lock, LOCK_EX), 0);
        std::unique_ptr<setupprogram::SetupProcess> run = installed.startUninstall({"-s", "-force"});
        EXPECT_TRUE(run->waitForError("Another installation is changing " + installed.root()));
        c.install(installed);
        close(lock);
        setupprogram::RunResult result = run->finish();

        EXPECT_EQ(result.exitCode, 0) << result.out;
        EXPECT_FALSE(fs::exists(installed.file("tools/tool.txt")));
        EXPECT_THAT(testsupport::readFile(installed.file("setup/setup.inf")), HasSubstr(answer("Components", c.components)));
        std::string record = testsupport::readFile(installed.file(c.record));
        if (*c.recordComponents) {
            EXPECT_THAT(record, HasSubstr(answer("Components", c.recordComponents)));
        } else {
            EXPECT_THAT(record, Not(HasSubstr("Components")));
        }
        EXPECT_THAT(record, HasSubstr("NickName"));
    }
}

}  // namespace
