// A dialog program in a terminal emulator (tmux at 80x24): what the screen shows.
#include "support/child_process.h"
#include "support/file_text.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using testsupport::runCommand;

namespace {

/// One tmux server of its own, running the demo program in an 80x24 window.
class DemoInTmux {
public:
    DemoInTmux() {
        testsupport::writeFile(dir_.file("tmux.conf"),
                               "set -g default-terminal screen\nset -g remain-on-exit on\n");
        // The shell records the exit status, which tmux does not always keep.
        std::string command = std::string("'") + DIALOG_DEMO + "'; echo $? > '" + dir_.file("status") + "'";
        started_ = tmux({"-f", dir_.file("tmux.conf"), "new-session", "-d", "-s", "demo", "-x", "80", "-y", "24",
                         command}).exitCode == 0;
    }
    ~DemoInTmux() { tmux({"kill-server"}); }

    bool started() const { return started_; }

    /// The screen's rows, one "\n" after each.
    std::string screen() { return tmux({"capture-pane", "-p", "-t", "demo"}).out; }

    /// Waits until the screen shows the text; false when it does not within 20 seconds.
    bool waitFor(const std::string& text) {
        return poll([&] { return screen().find(text) != std::string::npos; });
    }

    /// Types the text as it is.
    void type(const std::string& text) { tmux({"send-keys", "-t", "demo", "-l", text}); }
    /// Presses one named key ("Enter", "C-u", "BSpace").
    void press(const std::string& key) { tmux({"send-keys", "-t", "demo", key}); }

    /// The program's exit status once it has ended, -1 when it runs on for 20 seconds.
    int exitStatus() {
        std::string status;
        poll([&] {
            status = testsupport::readFile(dir_.file("status"));
            return !status.empty() && status.back() == '\n';
        });
        return status.empty() ? -1 : atoi(status.c_str());
    }

private:
    testsupport::ChildResult tmux(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), {"tmux", "-S", dir_.file("socket")});
        return runCommand(arguments);
    }

    static bool poll(const std::function<bool()>& done) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return true;
    }

    testsupport::TempDir dir_;
    bool started_ = false;
};

std::vector<std::string> rows(const std::string& screen) {
    std::vector<std::string> lines;
    size_t at = 0;
    for (size_t end; (end = screen.find('\n', at)) != std::string::npos; at = end + 1) {
        lines.push_back(screen.substr(at, end - at));
    }
    return lines;
}

}  // namespace

TEST(TerminalEmulator, QuestionAndAnswerScreens) {
    DemoInTmux demo;
    ASSERT_TRUE(demo.started());
    ASSERT_TRUE(demo.waitFor("Install location")) << demo.screen();
    std::vector<std::string> question = rows(demo.screen());
    ASSERT_GE(question.size(), 8u);
    EXPECT_EQ(question[0], "");
    EXPECT_EQ(question[1], std::string(36, ' ') + "Tarvik");
    EXPECT_EQ(question[2], std::string(14, ' ') + "Orvane Server Products Installation/Uninstallation");
    EXPECT_EQ(question[3], std::string(79, '-'));
    EXPECT_EQ(question[4], "");
    EXPECT_EQ(question[5], "Where should the servers go? (100% of them)");
    EXPECT_EQ(question[6], "");
    EXPECT_EQ(question[7], "Install location [/usr/quillon/servers]:");

    demo.type("/opt/wrong");
    demo.press("C-u");
    demo.type("/opt/srv");
    demo.press("BSpace");
    demo.press("Enter");
    ASSERT_TRUE(demo.waitFor("Press any key")) << demo.screen();
    std::vector<std::string> answer = rows(demo.screen());
    EXPECT_EQ(answer[5], "Answer: /opt/sr");
    EXPECT_EQ(answer[6], "Press any key to continue.");

    demo.type("x");
    EXPECT_EQ(demo.exitStatus(), 0);
}

TEST(TerminalEmulator, TooLongAnswerEndsTheProgramWithItsMessage) {
    DemoInTmux demo;
    ASSERT_TRUE(demo.started());
    ASSERT_TRUE(demo.waitFor("Install location")) << demo.screen();
    demo.type(std::string(512, 'x'));
    EXPECT_EQ(demo.exitStatus(), 1);
    EXPECT_NE(demo.screen().find("That's way too long. Exiting."), std::string::npos) << demo.screen();
}
