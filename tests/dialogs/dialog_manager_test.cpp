// The dialog manager's screen operations and the contract the dialogs rely on.
#include "dialogs/curses_screen.h"
#include "dialogs/dialog_input.h"
#include "dialogs/dialog_manager.h"
#include "terminal_output.h"
#include "pty_session.h"
#include "screen_probe.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <vector>

using dialogtest::PtyChild;
using dialogtest::PtyResult;
using dialogtest::runInPty;
using dialogtest::snapshotRows;

namespace {

/// A manager that records what the dialogs ask of it.
class RecordingManager : public DialogManager {
public:
    // start and resume run nothing: these tests look only at what reaches the manager, not at how
    // a chain is worked through.
    int start() override { return 0; }
    int resume() override { return 0; }
    void reset() override { calls.push_back("reset"); }
    // Notes the call and the dialog in two lists, so that a test can check the order of the calls
    // and the identity of the dialogs separately. It leaves the dialog's owner alone.
    void setNext(Dialog* dialog) override { calls.push_back("setNext"); chained.push_back(dialog); }
    void append(Dialog* dialog) override { calls.push_back("append"); chained.push_back(dialog); }
    void truncate() override { calls.push_back("truncate"); }
    void setUserData(void* data) override { user = data; }
    void* userData() override { return user; }

    std::vector<std::string> calls;
    // Plain pointers that are not owned; the dialogs live in the test.
    std::vector<Dialog*> chained;
    void* user = nullptr;
};

}  // namespace

TEST(DialogManager, ScreenOperationsDoNothingBeforeTheScreenIsStarted) {
    PtyResult run = runInPty([](PtyChild& child) {
        DialogManager::clearScreen();
        DialogManager::endScreen();
        child.report("state", std::to_string(DialogManager::_winMode) + std::to_string(cursesEnded()));
        return 0;
    }, "");
    // _winMode is 0 and cursesEnded() is 1: neither call may start curses on its own, and the
    // empty terminal output confirms it.
    EXPECT_EQ(run.reports["state"], "01");
    EXPECT_EQ(run.terminal, "");
}

TEST(DialogManager, InitScreenAfterEndScreenBringsTheScreenBack) {
    PtyResult run = runInPty([](PtyChild& child) {
        DialogManager::initScreen();
        std::string states = std::to_string(DialogManager::_winMode) + std::to_string(cursesEnded());
        DialogManager::clearScreen();
        printText("kept on the screen");
        refreshScreen();
        DialogManager::endScreen();
        states += std::to_string(DialogManager::_winMode) + std::to_string(cursesEnded());
        printf("another program's output\n");
        // Pushes the line out of the stdio buffer now, so that it reaches the terminal before
        // curses redraws and not in the middle of it.
        fflush(stdout);
        // The second initScreen resumes the existing screen instead of making an empty one, so the
        // old text is still in row 5.
        DialogManager::initScreen();
        states += std::to_string(DialogManager::_winMode) + std::to_string(cursesEnded());
        child.report("states", states);
        child.report("screen", dialogtest::screenSnapshot());
        return 0;
    }, "");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Three pairs of _winMode and cursesEnded(): 1 0 while the screen is on, 1 1 after endScreen,
    // 1 0 once it is back. _winMode stays 1 after the end, so only cursesEnded() tells whether the
    // screen is showing.
    EXPECT_EQ(run.reports["states"], "101110");
    std::vector<std::string> rows = snapshotRows(run.reports["screen"]);
    EXPECT_EQ(rows[5], "kept on the screen");
    // The screen was redrawn after the other output: the text was sent twice.
    size_t first = run.terminal.find("kept on the screen");
    // Has to stop the test on failure: npos + 1 wraps to 0, and the search below would then start
    // from the beginning.
    ASSERT_NE(first, std::string::npos);
    EXPECT_NE(run.terminal.find("kept on the screen", first + 1), std::string::npos);
}

TEST(DialogManager, EachScreenIsLeftOnceAndTheTextAfterItStaysWhereItWasPrinted) {
    // A screen left twice sends the leave sequence again, which puts the cursor back where
    // the screen began: the next output lands on the closing text.
    const struct {
        const char* name;
        std::function<void()> endAgain;
    } cases[] = {
        {"ended again", [] { DialogManager::endScreen(); }},
        {"cleared without being shown, then ended", [] {
             // Clearing without a refresh changes only what curses holds in memory. The terminal
             // has not entered the full screen again, so the end that follows has nothing to
             // leave.
             DialogManager::clearScreen();
             DialogManager::endScreen();
         }},
        {"cleared without being shown, then ended for a signal", [] {
             DialogManager::clearScreen();
             DialogManager::endScreenOnSignal();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dialogtest::PtyOptions options;
        // This terminal type has sequences for entering and leaving the full screen, which is what
        // the test counts.
        options.term = "screen";
        PtyResult run = runInPty([&](PtyChild&) {
            DialogManager::initScreen();
            DialogManager::clearScreen();
            printText("first screen");
            refreshScreen();
            DialogManager::endScreen();
            printf("first closing text\n");
            fflush(stdout);
            // The screen has already been left at this point, so none of the variants may send a
            // leave sequence.
            c.endAgain();
            // A later screen is entered and left as the first.
            DialogManager::initScreen();
            DialogManager::clearScreen();
            printText("second screen");
            refreshScreen();
            DialogManager::endScreen();
            printf("last closing text\n");
            fflush(stdout);
            // Repeated after the second screen, with one more endScreen, to show that the
            // bookkeeping is right again after a restart and not just the first time.
            c.endAgain();
            DialogManager::endScreen();
            return 0;
        }, "", options);
        // "+" stands for entering the full screen and "-" for leaving it: two screens, each
        // entered once and left once.
        EXPECT_EQ(dialogtest::fullScreenChanges(run.terminal), "+-+-") << run.terminal;
        std::string between = dialogtest::bytesAfter(run.terminal, "first closing text\r\n");
        // Only the second screen belongs here. A leave sequence sent by endAgain after the first
        // closing text would make this "-+-".
        EXPECT_EQ(dialogtest::fullScreenChanges(between), "+-");
        EXPECT_EQ(dialogtest::bytesAfter(run.terminal, "last closing text\r\n"), "");
    }
}

TEST(DialogManager, TheFatalExitAfterTheScreenEndedLeavesItNoMore) {
    dialogtest::PtyOptions options;
    options.term = "screen";
    PtyResult run = runInPty([](PtyChild&) -> int {
        DialogManager::initScreen();
        // The refresh makes the terminal really enter the full screen, so that endScreen has
        // something to leave.
        refreshScreen();
        DialogManager::endScreen();
        printf("closing text\n");
        fflush(stdout);
        // Ends the process while the screen is already off. The message goes to standard error,
        // and the terminal gets nothing after the closing text.
        screenFatal("%s", "fatal");
    }, "", options);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "\nfatal\n");
    EXPECT_EQ(dialogtest::fullScreenChanges(run.terminal), "+-") << run.terminal;
    EXPECT_EQ(dialogtest::bytesAfter(run.terminal, "closing text\r\n"), "");
}

TEST(DialogManager, FieldsStartAsTheProgramsExpect) {
    RecordingManager manager;
    EXPECT_EQ(manager.runMode(), 1);
    EXPECT_EQ(manager.installInfo(), nullptr);
    InstallInfo answers;
    manager.setInstallInfo(&answers);
    manager.setRunMode(2);
    manager.setInstallType(3);
    // The address is compared because the manager keeps the pointer and makes no copy, so the
    // answers must live as long as the manager uses them.
    EXPECT_EQ(manager.installInfo(), &answers);
    EXPECT_EQ(manager.runMode(), 2);
    EXPECT_EQ(manager.installType(), 3);
}

TEST(DialogManager, ChainingMakesTheManagerTheOwner) {
    RecordingManager manager;
    DialogInput first;
    DialogInput second;
    EXPECT_EQ(first.owner(), nullptr);
    first.setAsNext(&manager);
    second.appendTo(&manager);
    // The recording overrides do not set an owner, so it is setAsNext and appendTo themselves that
    // make the manager the owner, besides passing the dialog on.
    EXPECT_EQ(first.owner(), &manager);
    EXPECT_EQ(second.owner(), &manager);
    // Each way of chaining leads to exactly one call of its own on the manager.
    EXPECT_EQ(manager.calls, (std::vector<std::string>{"setNext", "append"}));
    EXPECT_EQ(manager.chained, (std::vector<Dialog*>{&first, &second}));
}
