// Interactive runs of setup in a terminal: the screens from the welcome to the directory, and their end.
#include <filesystem>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "setup_terminal.h"
#include "support/file_text.h"
#include "terminal_output.h"

namespace {

namespace fs = std::filesystem;
using setupprogram::SetupInTerminal;
using setupprogram::SetupWorkspace;
using testing::HasSubstr;
using testing::Not;

/// The test host may have no domain name; the package accepts that without the warning.
void acceptHostWithoutDomain(const SetupWorkspace& workspace) {
    std::string path = workspace.package().path() + "/setup.inf";
    std::string text = testsupport::readFile(path);
    text.replace(text.find("[General]\n"), 10, "[General]\nRequireDomain = False\n");
    testsupport::writeFile(path, text);
}

/// Answers the screens from the welcome to the install location, which gets the typed root.
void answerTheStartScreens(const SetupInTerminal& terminal, const std::string& typedRoot) {
    ASSERT_TRUE(terminal.answer("Would you like to continue with installation? [Yes]:", ""));
    ASSERT_TRUE(terminal.answer("Do you agree to the license terms? [No]:", "y"));
    ASSERT_TRUE(terminal.answer("Choose an installation type [2]:", ""));
    ASSERT_TRUE(terminal.answer("Install location [/usr/quillon/servers]:", typedRoot)) << terminal.screen();
}

/// Answers the configuration directory's screens with the test server and the workspace's domain.
void answerTheDirectoryScreens(const SetupInTerminal& terminal, SetupWorkspace& workspace) {
    const dirtest::DirectoryFacts& facts = dirtest::facts();
    ASSERT_TRUE(terminal.waitFor("URL of Directory Server [")) << terminal.screen();
    terminal.press("C-u");
    ASSERT_TRUE(terminal.answer("URL of Directory Server [", facts.url + "/"));
    ASSERT_TRUE(terminal.answer("Administration Domain name", workspace.domain())) << terminal.screen();
    ASSERT_TRUE(terminal.waitFor("Configuration Admin ID or DN: [admin]:")) << terminal.screen();
    terminal.press("C-u");
    ASSERT_TRUE(terminal.answer("Configuration Admin ID or DN: [admin]:", facts.rootDn));
    ASSERT_TRUE(terminal.answer("Password:", facts.rootPassword));
}

/// Answers the screens of a typical installation into the workspace's root, with the typed
/// components and computer name ("" takes the default) and the system user's defaults.
void answerChoosing(const SetupInTerminal& terminal, SetupWorkspace& workspace, const std::string& components,
                    const std::string& host) {
    ASSERT_NO_FATAL_FAILURE(answerTheStartScreens(terminal, workspace.root()));
    ASSERT_TRUE(terminal.answer("Specify the components you wish to install [2]:", components)) << terminal.screen();
    ASSERT_TRUE(terminal.answer("Computer name [", host)) << terminal.screen();
    ASSERT_TRUE(terminal.answer("System User [nobody]:", "")) << terminal.screen();
    ASSERT_TRUE(terminal.answer("System Group [nogroup]:", "")) << terminal.screen();
    ASSERT_NO_FATAL_FAILURE(answerTheDirectoryScreens(terminal, workspace));
}

/// Answers every screen up to the pause after the component programs.
void answerTheScreens(const SetupInTerminal& terminal, SetupWorkspace& workspace) {
    ASSERT_NO_FATAL_FAILURE(answerTheStartScreens(terminal, workspace.root() + "///"));
    // Back from the selection: the root shows as accepted and is taken again without a check.
    ASSERT_TRUE(terminal.waitFor("Specify the components you wish to install [2]:"));
    terminal.press("C-b");
    ASSERT_TRUE(terminal.answer("Install location [" + workspace.root() + "]:", ""));
    ASSERT_TRUE(terminal.answer("Specify the components you wish to install [2]:", "1, 2"));
    ASSERT_TRUE(terminal.answer("Fixture Web Server components:", ""));
    ASSERT_TRUE(terminal.answer("Computer name [", "setup-test.example.com"));
    ASSERT_TRUE(terminal.answer("System User [nobody]:", ""));
    ASSERT_TRUE(terminal.answer("System Group [nogroup]:", ""));
    ASSERT_NO_FATAL_FAILURE(answerTheDirectoryScreens(terminal, workspace));
    ASSERT_TRUE(terminal.waitFor("Press Return to continue..."));
}

TEST(SetupInteractive, TheScreensInstallTheChosenComponentsAndMinusKKeepsAPrivateInstallInf) {
    SetupWorkspace workspace;
    acceptHostWithoutDomain(workspace);
    SetupInTerminal terminal(workspace, {"-k", "-i", workspace.package().path()});
    ASSERT_TRUE(terminal.started());
    answerTheScreens(terminal, workspace);
    terminal.press("Enter");

    ASSERT_EQ(terminal.exitStatus(), 0) << terminal.screen();
    EXPECT_THAT(terminal.screen(),
                HasSubstr("Go to " + workspace.root() + " and type startconsole to begin\nmanaging your servers."));
    const setupfixture::FixturePackage& package = workspace.package();
    EXPECT_THAT(package.calls(), testing::ElementsAre("pre-base", "pre-webcore", "pre-webdocs", "pre-tools",
                                                      "post-base", "post-webcore", "post-webdocs", "post-tools"));
    std::string post = package.record("post-base");
    EXPECT_THAT(post, HasSubstr("KelvoraGroup=   nogroup\n"));
    EXPECT_THAT(post, HasSubstr("AdminDomain=   " + workspace.domain() + "\n"));
    EXPECT_THAT(post, Not(HasSubstr("SetupType")));
    EXPECT_TRUE(fs::exists(workspace.root() + "/tools/tool.txt"));

    std::string cachePath = workspace.root() + "/setup/install.inf";
    struct stat status {};
    ASSERT_EQ(stat(cachePath.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    std::string cache = testsupport::readFile(cachePath);
    EXPECT_THAT(cache, HasSubstr("ConfigDirectoryLdapURL=   " + dirtest::facts().url + "/\n"));
    EXPECT_THAT(cache, HasSubstr("FullMachineName=   setup-test.example.com\n"));
    for (const char* key : {"SetupType", "InstallType", "InstallWhich", "SelectedComponents"}) {
        EXPECT_THAT(cache, Not(HasSubstr(key))) << key;
    }
    EXPECT_TRUE(workspace.leftInTemporary().empty());
}

TEST(SetupInteractive, TheClosingLinesStayTheLastOnTheTerminal) {
    // The screen is left once: a leave sequence after the closing lines would put the cursor
    // back where the screen began, and the next output would land on them.
    SetupWorkspace workspace;
    acceptHostWithoutDomain(workspace);
    SetupInTerminal terminal(workspace, {"-i", workspace.package().path()}, "next output");
    ASSERT_TRUE(terminal.started());
    terminal.keepOutput();
    answerTheScreens(terminal, workspace);
    terminal.press("Enter");

    ASSERT_EQ(terminal.exitStatus(), 0) << terminal.screen();
    ASSERT_TRUE(terminal.waitFor("next output"));
    std::string closing = "Go to " + workspace.root() + " and type startconsole to begin\nmanaging your servers.\n";
    std::string screen = terminal.screen();
    size_t closingAt = screen.find(closing);
    EXPECT_TRUE(closingAt != std::string::npos && screen.find("next output", closingAt) != std::string::npos)
        << screen;
    std::string output;
    ASSERT_TRUE(setupprogram::waitUntil([&] {
        output = terminal.keptOutput();
        return output.find("next output") != std::string::npos;
    })) << output;
    EXPECT_THAT(output, HasSubstr("managing your servers.\r\n"));
    EXPECT_EQ(dialogtest::bytesAfter(output, "managing your servers.\r\n").find('\x1b'), std::string::npos)
        << output;
}

TEST(SetupInteractive, AnInterruptOnAScreenOrAfterTheExtractionEndsWithStatus2AndLeavesTheTerminalUsable) {
    // Control-C, and Control-\ (the quit key) which ends the run the same way.
    const struct {
        bool afterExtraction;
        const char* key;
        const char* line;
    } cases[] = {
        {false, "C-c", "Interrupt [2]. Installation aborts."},
        {true, "C-c", "Interrupt [2]. Installation aborts."},
        {false, "C-\\", "Interrupt [3]. Installation aborts."},
    };
    for (const auto& c : cases) {
        bool afterExtraction = c.afterExtraction;
        SCOPED_TRACE(std::string(afterExtraction ? "after the extraction, " : "on the welcome screen, ") + c.key);
        SetupWorkspace workspace;
        acceptHostWithoutDomain(workspace);
        SetupInTerminal terminal(workspace, {"-i", workspace.package().path()});
        ASSERT_TRUE(terminal.started());
        if (afterExtraction) {
            answerTheScreens(terminal, workspace);
        } else {
            ASSERT_TRUE(terminal.waitFor("Would you like to continue with installation? [Yes]:"));
        }
        terminal.press(c.key);

        ASSERT_EQ(terminal.exitStatus(), 2) << terminal.screen();
        EXPECT_THAT(terminal.screen(), HasSubstr(c.line));
        EXPECT_FALSE(fs::exists(workspace.root() + "/setup/install.inf"));
        for (const std::string& left : workspace.leftInTemporary()) {
            EXPECT_THAT(left, Not(HasSubstr("install.inf")));
        }
        // The terminal is back in its ordinary modes.
        std::string modes = terminal.terminalModes();
        EXPECT_THAT(modes, HasSubstr(" icanon"));
        EXPECT_THAT(modes, HasSubstr(" echo "));
    }
}

// A new administrator takes the default on every screen that has one. The default of the
// components screen chooses the tools alone; the hidden web core they rely on, and the web
// documents it relies on in turn, come with them, whether the root is new or already holds
// the base and the web server.
TEST(SetupInteractive, TheDefaultSelectionInstallsWithWhatItReliesOn) {
    const struct {
        const char* root;
        const char* installedFirst;
    } cases[] = {
        {"a new root", nullptr},
        {"a root holding the base and the web server", "Components = base, web\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.root);
        SetupWorkspace workspace;
        acceptHostWithoutDomain(workspace);
        std::string root = workspace.root();
        if (c.installedFirst) {
            std::string script = workspace.writeSilentScript();
            ASSERT_TRUE(setupprogram::replaceInFile(script, "Components = base, web, tools\n", c.installedFirst));
            setupprogram::RunResult installed =
                setupprogram::runSetup(workspace, {"-s", "-f", script, "-i", workspace.package().path()});
            ASSERT_EQ(installed.exitCode, 0) << installed.out;
        }

        SetupInTerminal terminal(workspace, {"-i", workspace.package().path()});
        ASSERT_TRUE(terminal.started());
        ASSERT_NO_FATAL_FAILURE(answerChoosing(terminal, workspace, "", ""));
        EXPECT_TRUE(terminal.waitFor("Press Return to continue...")) << terminal.screen();
        terminal.press("Enter");

        EXPECT_EQ(terminal.exitStatus(), 0) << terminal.screen();
        EXPECT_THAT(testsupport::readFile(root + "/setup/setup.inf"), HasSubstr("\nComponents=   base,web,tools\n"));
        for (const char* file : {"web/bin/webcore.txt", "web/docs/index.html", "tools/tool.txt"}) {
            EXPECT_TRUE(fs::exists(root + "/" + file)) << file;
        }
    }
}

// The screens find a newer web core installed, which the tools rely on. While setup waits for
// the server root, another run removes the web server: setup decides again on what it finds
// then, and does not record the tools without the web core.
TEST(SetupInteractive, WhatAnotherRunRemovedMeanwhileIsNotReliedOn) {
    SetupWorkspace workspace;
    acceptHostWithoutDomain(workspace);
    setupprogram::RunResult installed = setupprogram::runSetup(
        workspace, {"-s", "-f", workspace.writeSilentScript(), "-i", workspace.package().path()});
    ASSERT_EQ(installed.exitCode, 0) << installed.out;
    std::string root = workspace.root();
    ASSERT_TRUE(setupprogram::replaceInFile(root + "/setup/web/web.inf", "NickName=   webcore\nVersion=   4.2\n",
                                            "NickName=   webcore\nVersion=   4.3\n"));
    int lock = open((root + "/setup/.lock").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_EQ(flock(lock, LOCK_EX), 0);

    SetupInTerminal terminal(workspace, {"-i", workspace.package().path()});
    ASSERT_TRUE(terminal.started());
    ASSERT_NO_FATAL_FAILURE(answerChoosing(terminal, workspace, "2", "setup-test.example.com"));
    ASSERT_TRUE(terminal.waitFor("Another installation is changing " + root)) << terminal.screen();
    // As an uninstall of the web server would leave the root.
    ASSERT_TRUE(setupprogram::replaceInFile(root + "/setup/setup.inf", "\nComponents=   base,web,tools\n",
                                            "\nComponents=   base,tools\n"));
    fs::remove_all(root + "/setup/web");
    fs::remove_all(root + "/web");
    close(lock);
    ASSERT_TRUE(terminal.waitFor("Press Return to continue...")) << terminal.screen();
    terminal.press("Enter");

    // The web core is no longer installed: the run installs it with the tools, as a run
    // started now would.
    EXPECT_EQ(terminal.exitStatus(), 0) << terminal.screen();
    EXPECT_THAT(testsupport::readFile(root + "/setup/setup.inf"), HasSubstr("\nComponents=   base,tools,web\n"));
    EXPECT_TRUE(fs::exists(root + "/web/bin/webcore.txt"));
    EXPECT_TRUE(fs::exists(root + "/tools/tool.txt"));
}

}  // namespace
