// Interactive runs of the uninstall program in a real terminal.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <termios.h>
#include <unistd.h>

#include "directory_server.h"
#include "installed_root.h"
#include "pty_session.h"
#include "support/file_text.h"
#include "terminal_output.h"

namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using uninstalltest::InstalledRoot;
namespace fs = std::filesystem;

/// Tells the test to type once the program has taken the terminal out of line mode, so
/// that the keys meet the screens and not the terminal's own line editing.
void readyWhenScreenStarts(dialogtest::PtyChild& child) {
    if (fork() != 0) {
        return;
    }
    for (int wait = 0; wait < 1000; ++wait) {
        struct termios modes;
        if (tcgetattr(STDIN_FILENO, &modes) == 0 && !(modes.c_lflag & ICANON)) {
            break;
        }
        usleep(10000);
    }
    child.ready();
    _exit(0);
}

/// Runs the uninstall program of the root in a new terminal and types the keys.
dialogtest::PtyResult runInTerminal(const InstalledRoot& installed, const std::string& keys,
                                    const dialogtest::PtyOptions& options = {}) {
    std::string program = installed.program();
    return dialogtest::runInPty(
        [&](dialogtest::PtyChild& child) {
            readyWhenScreenStarts(child);
            execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
            return 127;
        },
        keys, options);
}

TEST(InteractiveRun, RemovesTheChosenComponentOnly) {
    InstalledRoot installed;
    ASSERT_EQ(installed.error(), "");
    dialogtest::PtyResult run = runInTerminal(installed, "2\r");
    EXPECT_EQ(run.exitCode, 0) << run.terminal;
    EXPECT_THAT(run.terminal, HasSubstr("Select the components you wish to uninstall (default: all)"));
    EXPECT_THAT(run.terminal, HasSubstr("Uninstallation completed."));
    EXPECT_THAT(installed.package().calls(), ElementsAre("preun-tools", "postun-tools"));
    EXPECT_FALSE(fs::exists(installed.file("tools/tool.txt")));
    EXPECT_FALSE(fs::exists(installed.file("setup/tools")));
    EXPECT_TRUE(fs::exists(installed.file("web/conf/web.conf")));
    EXPECT_TRUE(fs::exists(installed.file("startconsole")));
    EXPECT_THAT(testsupport::readFile(installed.file("setup/setup.inf")), HasSubstr("Components=   base,web\n"));
}

// A package record that cannot be rewritten is named and fails the run; the records
// that were written agree with the files on disk.
TEST(InteractiveRun, APackageRecordThatCannotBeRewrittenFailsTheRun) {
    InstalledRoot installed;
    ASSERT_EQ(installed.error(), "");
    std::string packageRecord = installed.file("setup/setup.inf");
    std::string before = testsupport::readFile(packageRecord);
    uninstalltest::ImmutableFile immutable(packageRecord);
    if (!immutable.isSet()) {
        GTEST_SKIP() << "this file system keeps no immutable flag";
    }
    dialogtest::PtyResult run = runInTerminal(installed, "2\r");
    immutable.clear();
    EXPECT_EQ(run.exitCode, 1) << run.terminal;
    EXPECT_THAT(run.terminal, HasSubstr("ERROR: Cannot write " + packageRecord + ": "));
    EXPECT_THAT(run.terminal, testing::Not(HasSubstr("Uninstallation completed.")));
    EXPECT_EQ(testsupport::readFile(packageRecord), before);
    EXPECT_FALSE(fs::exists(installed.file("tools/tool.txt")));
    EXPECT_FALSE(fs::exists(installed.file("setup/tools")));
    EXPECT_TRUE(fs::exists(installed.file("setup/web/web.inf")));
}

// A no at the failure prompt keeps the chosen component: the run names it and fails.
TEST(InteractiveRun, AComponentKeptAtTheFailurePromptFailsTheRun) {
    InstalledRoot installed;
    ASSERT_EQ(installed.error(), "");
    installed.package().setExit("preun-tools", "3");
    std::string program = installed.program();
    dialogtest::PtyResult run = dialogtest::runInPty(
        [&](dialogtest::PtyChild&) {
            execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
            return 127;
        },
        std::vector<dialogtest::PtyStep>{{"(default: all)", "2\r"}, {"Do you want to continue [n]? ", "n\r"}});
    EXPECT_EQ(run.exitCode, 1) << run.terminal;
    EXPECT_THAT(run.terminal, HasSubstr("ERROR: Fixture Tools stays installed; its records are kept."));
    EXPECT_THAT(run.terminal, testing::Not(HasSubstr("Uninstallation completed.")));
    EXPECT_THAT(installed.package().calls(), ElementsAre("preun-tools"));
    EXPECT_TRUE(fs::exists(installed.file("setup/tools/tools.inf")));
}

TEST(InteractiveRun, RefusesAComponentAnotherInstalledOneDependsOn) {
    InstalledRoot installed;
    ASSERT_EQ(installed.error(), "");
    // The web server alone is refused: the tools depend on it. After a key the screen
    // comes back; both together pass, and the web server's screen takes its default.
    dialogtest::PtyResult run = runInTerminal(installed, "1\r 1,2\r\r");
    EXPECT_EQ(run.exitCode, 0) << run.terminal;
    EXPECT_THAT(run.terminal, HasSubstr("ERROR: Fixture Tools is dependent on Fixture Web Server."));
    EXPECT_THAT(run.terminal, HasSubstr("Specify the components you wish to uninstall"));
    EXPECT_THAT(installed.package().calls(),
                ElementsAre("preun-tools", "postun-tools", "preun-webdocs", "postun-webdocs", "preun-webcore",
                            "postun-webcore", "preun-base", "postun-base"));
    EXPECT_THAT(installed.entries(), ElementsAre(".kelvora", "web", "web/docs", "web/docs/keep.html"));
}

/// Records the configuration directory in the root's connection files.
void recordDirectory(const InstalledRoot& installed, const std::string& url) {
    fs::create_directories(installed.file("shared/config"));
    testsupport::writeFile(installed.file("shared/config/ldap.conf"),
                           "ConfigURL " + url + "\nadmnm " + dirtest::facts().rootDn + "\nAdminDomain: example.test\n");
}

TEST(InteractiveRun, AsksTheAdministratorWhenTheDirectoryAnswers) {
    InstalledRoot installed;
    ASSERT_EQ(installed.error(), "");
    const dirtest::DirectoryFacts& facts = dirtest::facts();
    recordDirectory(installed, facts.url + "/" + facts.configSuffix);
    dialogtest::PtyResult run = runInTerminal(installed, "1,2\r\r\r" + facts.rootPassword + "\r");
    EXPECT_EQ(run.exitCode, 0) << run.terminal;
    std::string record = installed.package().record("preun-base");
    EXPECT_THAT(record, HasSubstr("\nConfigDirectoryAdminPwd=   " + facts.rootPassword + "\n"));
    EXPECT_THAT(record, HasSubstr("\nConfigDirectoryAdminID=   " + facts.rootDn + "\n"));
    EXPECT_THAT(record, HasSubstr("\nAdminDomain=   example.test\n"));
    EXPECT_FALSE(fs::exists(installed.file("setup")));
}

TEST(InteractiveRun, OffersLocalUninstallationWhenTheDirectoryIsDown) {
    InstalledRoot installed;
    ASSERT_EQ(installed.error(), "");
    dirtest::ClosedPort closed;
    recordDirectory(installed, closed.url("o=VelmoraRoot"));
    dialogtest::PtyResult run = runInTerminal(installed, "1,2\r\ry\r");
    EXPECT_EQ(run.exitCode, 0) << run.terminal;
    EXPECT_THAT(run.terminal, HasSubstr("is down, unreachable, or the configured LDAP URL is not valid."));
    EXPECT_THAT(run.terminal, HasSubstr("Would you like to continue with local uninstallation?"));
    EXPECT_FALSE(fs::exists(installed.file("setup")));
}

TEST(InteractiveRun, OtherDirectoryScreensLeadToTheURLScreen) {
    const dirtest::DirectoryFacts& facts = dirtest::facts();
    // On the URL screen the test server's URL is typed, the domain and administrator
    // taken as offered, and the password typed.
    std::string login = facts.url + "/\r\r\r" + facts.rootPassword + "\r";
    dirtest::ClosedPort closed;
    struct Case {
        const char* name;
        std::string recordedUrl;
        std::string keys;
        std::string offered;
    } cases[] = {
        // No to local uninstallation asks for another URL.
        {"refused local uninstallation", closed.url("o=VelmoraRoot"), "1,2\r\r\r", "URL of Directory Server"},
        // A secure URL is offered in its plain form.
        {"secure URL", "LDAPS://127.0.0.1:636/o=VelmoraRoot", "1,2\r\r", "[ldap://127.0.0.1:389"},
    };
    for (const Case& check : cases) {
        InstalledRoot installed;
        ASSERT_EQ(installed.error(), "");
        recordDirectory(installed, check.recordedUrl);
        dialogtest::PtyResult run = runInTerminal(installed, check.keys + login);
        EXPECT_EQ(run.exitCode, 0) << check.name;
        EXPECT_THAT(run.terminal, HasSubstr(check.offered)) << check.name;
        EXPECT_THAT(installed.package().record("preun-base"),
                    HasSubstr("\nConfigDirectoryLdapURL=   " + facts.url + "/" + facts.configSuffix + "\n"))
            << check.name;
        EXPECT_FALSE(fs::exists(installed.file("setup"))) << check.name;
    }
}

TEST(InteractiveRun, TheClosingLinesStayTheLastOnTheTerminal) {
    // The screen is left once: a leave sequence after the closing lines would put the
    // cursor back where the screen began, and the next output would land on them.
    const struct {
        const char* name;
        bool filesStay;
        const char* closing;
    } cases[] = {
        {"completed", false, "Uninstallation completed. UnInstall might have been unable to"},
        {"files left", true, "installed files of Fixture Tools could not be removed; its records are kept."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        InstalledRoot installed;
        ASSERT_EQ(installed.error(), "");
        if (c.filesStay) {
            // The tools' log names its files through a link: removal does not reach them.
            fs::create_directory_symlink("root", installed.beside("link"));
            std::string logPath = installed.file("setup/tools/tools.log");
            std::string log = testsupport::readFile(logPath);
            for (size_t at = 0; (at = log.find(installed.root() + "/", at)) != std::string::npos;) {
                log.replace(at, installed.root().size(), installed.beside("link"));
            }
            testsupport::writeFile(logPath, log);
        }
        dialogtest::PtyOptions options;
        options.term = "screen";
        dialogtest::PtyResult run = runInTerminal(installed, "2\r", options);
        EXPECT_THAT(run.terminal, HasSubstr(c.closing));
        EXPECT_EQ(dialogtest::bytesAfter(run.terminal, c.closing).find('\x1b'), std::string::npos) << run.terminal;

        std::string shown = dialogtest::shownInTmux(run.terminal, "next output");
        size_t closing = shown.find(c.closing);
        EXPECT_TRUE(closing != std::string::npos && shown.find("next output", closing) != std::string::npos)
            << shown;
    }
}

TEST(InteractiveRun, InterruptAtTheSelectionRemovesNothing) {
    InstalledRoot installed;
    ASSERT_EQ(installed.error(), "");
    std::vector<std::string> before = installed.entries();
    dialogtest::PtyResult run = runInTerminal(installed, "\x03");
    EXPECT_EQ(run.exitCode, 2) << run.terminal;
    EXPECT_THAT(run.terminal, HasSubstr("Interrupt [2]. Uninstallation aborts."));
    EXPECT_EQ(installed.entries(), before);
    EXPECT_TRUE(fs::is_empty(installed.temporaryDirectory()));
}

}  // namespace
