// The line editor on a real pseudo-terminal: keys typed, text and result read back.
#include "dialogs/curses_screen.h"
#include "dialogs/line_editor.h"
#include "pty_session.h"
#include "screen_probe.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sys/ioctl.h>
#include <unistd.h>

using dialogtest::PtyChild;
using dialogtest::PtyResult;
using dialogtest::runInPty;
using dialogtest::snapshotCursor;
using dialogtest::snapshotRows;

namespace {

// Compared with the whole of standard error, so one extra byte from the child there fails the
// test.
const char kTooLongExit[] = "\nThat's way too long. Exiting.\n\n";
const char kUnreadable[] = "\nCould not read your input. Exiting.\n\n";

/// Starts curses, prints the prompt and reads one line; reports "text",
/// "result" and "screen".
PtyResult readOneLine(const std::string& keys, int limit = 512, int echoInput = 1,
                      const char* prompt = "Answer: ") {
    return runInPty([&](PtyChild& child) {
        initCurses();
        printText(prompt);
        child.ready();
        std::vector<char> buffer(static_cast<size_t>(limit));
        int result = readLine(buffer.data(), limit, echoInput);
        // Reached only when readLine returns. If it ends the process instead, none of the three
        // reports exist, and tests can check for their absence.
        child.report("text", buffer.data());
        child.report("result", std::to_string(result));
        // Taken before endCurses(), while curses is still running and its record of the screen can
        // be read.
        child.report("screen", dialogtest::screenSnapshot());
        endCurses();
        return 0;
    }, keys);
}

// One row of the table below. The expected result is 1 for a line ended with Enter and 0 for one
// left with Control-B.
struct KeyScript {
    const char* name;
    std::string keys;
    std::string text;
    int result;
};

}  // namespace

TEST(LineEditor, KeyScriptsGiveTextAndResult) {
    // Some literals are split because a hex escape takes in every hex digit that follows: "\x7fab"
    // would be one escape, not Delete and then ab. The 511 characters are the most a 512-byte
    // buffer holds beside its NUL. In the Backspace row, abc loses two characters and gains z,
    // which leaves az.
    const KeyScript scripts[] = {
        {"Enter alone", "\r", "", 1},
        {"line feed as Enter", "\n", "", 1},
        {"text then Enter", "abc def\r", "abc def", 1},
        {"511 characters then Enter", std::string(511, 'x') + "\r", std::string(511, 'x'), 1},
        {"Control-B first", "\x02", "", 0},
        {"Control-B keeps what was typed", "ab\x02", "ab", 0},
        {"Delete", "abc\x7f\r", "ab", 1},
        {"Backspace", "abc\x08\x08z\r", "az", 1},
        {"Delete at the start", "\x7f\x7f" "ab\r", "ab", 1},
        {"Control-U starts over", "abc\x15" "de\r", "de", 1},
        {"percent sign", "100%s%n\r", "100%s%n", 1},
    };
    // Each script runs in a child of its own, so no editor state carries over to the next.
    for (const KeyScript& script : scripts) {
        SCOPED_TRACE(script.name);
        PtyResult run = readOneLine(script.keys);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        // A missing report reads as an empty string here, so for scripts that expect no text the
        // result check shows that the read returned.
        EXPECT_EQ(run.reports["text"], script.text);
        EXPECT_EQ(run.reports["result"], std::to_string(script.result));
    }
}

TEST(LineEditor, TheCharacterThatWouldFillTheLastByteEndsTheProgram) {
    // The first 511 characters and the NUL fill the default 512-byte buffer, so it is the 512th
    // that must end the program, before Enter is read.
    PtyResult run = readOneLine(std::string(512, 'x') + "\r");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, kTooLongExit);
    // Uses count() because operator[] would create an empty entry; absence means readLine never
    // returned.
    EXPECT_EQ(run.reports.count("text"), 0u);
}

TEST(LineEditor, EndOfInputEndsTheProgram) {
    PtyResult run = runInPty([](PtyChild& child) {
        // The terminal does not report end of input on its own, so the child swaps its standard
        // input for a pipe that holds two characters and then ends. Setup failures exit with 2 to
        // stay distinct from the expected 1.
        int keys[2];
        if (pipe(keys) != 0) {
            return 2;
        }
        const char typed[] = "ab";
        if (write(keys[1], typed, strlen(typed)) < 0) {
            return 2;
        }
        // While a write end stays open, a read on the drained pipe blocks instead of reporting end
        // of input.
        close(keys[1]);
        // Done before initCurses(), so curses starts with the pipe as descriptor 0.
        dup2(keys[0], 0);
        initCurses();
        child.ready();
        char buffer[512];
        readInput(buffer, sizeof buffer);
        child.report("returned", buffer);
        return 0;
    }, "");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, kUnreadable);
    EXPECT_EQ(run.reports.count("returned"), 0u);
}

TEST(LineEditor, ControlBIsAnOrdinaryCharacterOnceAfterDisableBackOnce) {
    PtyResult run = runInPty([](PtyChild& child) {
        initCurses();
        child.ready();
        char buffer[512];
        disableBackOnce();
        // All three reads draw on keys typed in one burst. This one takes a, Control-B, b and
        // Enter, with Control-B stored as text, hence 1 and three characters. The second takes c
        // and Control-B, which leaves the line again and gives 0 with c kept.
        int first = readInput(buffer, sizeof buffer);
        child.report("first", std::to_string(first) + ":" + buffer);
        int second = readInput(buffer, sizeof buffer);
        child.report("second", std::to_string(second) + ":" + buffer);
        // enableBack() must cancel the request made just before it. Otherwise the last Control-B
        // would become text and the read would wait for more keys until the child is killed.
        disableBackOnce();
        enableBack();
        int third = readInput(buffer, sizeof buffer);
        child.report("third", std::to_string(third) + ":" + buffer);
        return 0;
    }, "a\x02" "b\r" "c\x02" "\x02");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.reports["first"], "1:a\x02" "b");
    EXPECT_EQ(run.reports["second"], "0:c");
    EXPECT_EQ(run.reports["third"], "0:");
}

TEST(LineEditor, ControlUAcrossTwoRowsClearsBothFromTheStart) {
    // "Answer: " leaves 72 columns on the prompt row: 100 characters wrap once.
    PtyResult run = readOneLine(std::string(100, 'x') + "\x15" "new\r");
    // Stops here when the child failed, because the rows indexed below would not exist without a
    // snapshot.
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::vector<std::string> rows = snapshotRows(run.reports["screen"]);
    ASSERT_EQ(rows.size(), 24u);
    // The 100 characters took 72 columns of row 0 and 28 of row 1. Control-U has to blank both and
    // put the cursor back at column 8, right after the prompt.
    EXPECT_EQ(rows[0], "Answer: new");
    EXPECT_EQ(rows[1], "");
    EXPECT_EQ(snapshotCursor(run.reports["screen"]), "1,0");
    EXPECT_EQ(run.reports["text"], "new");
}

TEST(LineEditor, DeleteAtTheStartOfAWrappedRowGoesBackToTheRowAbove) {
    // 73 characters fill the prompt row and put one on the next row.
    PtyResult run = readOneLine(std::string(73, 'x') + "\x7f\x7f" "Z\r");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::vector<std::string> rows = snapshotRows(run.reports["screen"]);
    // The first Delete removes the character on row 1, the second the one in the last column of
    // row 0. That leaves 71 characters in columns 8 to 78, and Z lands in column 79.
    EXPECT_EQ(rows[0], "Answer: " + std::string(71, 'x') + "Z");
    EXPECT_EQ(rows[1], "");
    EXPECT_EQ(run.reports["text"], std::string(71, 'x') + "Z");
}

TEST(LineEditor, EditingKeysLeaveNoEchoOnTheScreen) {
    // The line goes from empty, where Delete has no effect, to abc, ab, empty again after
    // Control-U, de, d and finally df.
    PtyResult run = readOneLine("\x7f" "abc\x7f\x15" "de\x7f" "f\r");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::vector<std::string> rows = snapshotRows(run.reports["screen"]);
    EXPECT_EQ(rows[0], "Answer: df");
    EXPECT_EQ(rows[1], "");
    // The terminal sends a carriage return for Enter, whose echo goes back to
    // column 0; the editor then moves to the row below.
    EXPECT_EQ(snapshotCursor(run.reports["screen"]), "1,0");
}

TEST(LineEditor, PasswordIsNotEchoedAndEchoComesBack) {
    PtyResult run = runInPty([](PtyChild& child) {
        initCurses();
        printText("Password: ");
        child.ready();
        char password[512];
        char name[512];
        // Delete turns Qz9 into Qz, W is added, and Control-U drops it all, so only Kp7Vw counts.
        // The rest of the keys answer the name prompt, which shows whether echo is back.
        int result = readPassword(password, sizeof password);
        printText("Name: ");
        readInput(name, sizeof name);
        child.report("password", std::to_string(result) + ":" + password);
        child.report("name", name);
        child.report("screen", dialogtest::screenSnapshot());
        return 0;
    }, "Qz9\x7f" "W\x15" "Kp7Vw\r" "Echoed\r");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.reports["password"], "1:Kp7Vw");
    EXPECT_EQ(run.reports["name"], "Echoed");
    std::vector<std::string> rows = snapshotRows(run.reports["screen"]);
    // The prompt's trailing blank is missing because snapshots strip blanks at the end of a row.
    EXPECT_EQ(rows[0], "Password:");
    EXPECT_EQ(rows[1], "Name: Echoed");
    // Searches the raw output, since text that was shown and then erased would not be in the final
    // screen. The last two strings are how a terminal driver echoes Delete and Control-U.
    for (const char* typed : {"Qz9", "Kp7Vw", "^?", "^U"}) {
        EXPECT_EQ(run.terminal.find(typed), std::string::npos) << typed;
    }
    EXPECT_NE(run.terminal.find("Echoed"), std::string::npos);
}

TEST(LineEditor, PasswordReadEndedWithControlBRestoresEcho) {
    PtyResult run = runInPty([](PtyChild& child) {
        initCurses();
        child.ready();
        char buffer[512];
        int result = readPassword(buffer, sizeof buffer);
        // Reported before the next read, which reuses the same buffer.
        child.report("password", std::to_string(result) + ":" + buffer);
        readInput(buffer, sizeof buffer);
        child.report("screen", dialogtest::screenSnapshot());
        return 0;
    }, "Hx\x02" "Echoed\r");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.reports["password"], "0:Hx");
    EXPECT_EQ(snapshotRows(run.reports["screen"])[0], "Echoed");
}

TEST(LineEditor, AskYesNoReadsUpToFourCharacters) {
    struct Case {
        std::string keys;
        int defaultAnswer;
        std::string answer;
    } cases[] = {
        {"\r", 1, "1"}, {"\r", 0, "0"}, {"y\r", 0, "1"}, {"Yes\r", 0, "1"},
        {"n\r", 1, "0"}, {"x\r", 1, "0"}, {"yess\r", 0, "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        PtyResult run = runInPty([&](PtyChild& child) {
            initCurses();
            child.ready();
            child.report("answer", std::to_string(askYesNo(c.defaultAnswer)));
            return 0;
        }, c.keys);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.reports["answer"], c.answer);
    }
}

TEST(LineEditor, AskYesNoFifthCharacterEndsTheProgram) {
    PtyResult run = runInPty([](PtyChild& child) {
        initCurses();
        child.ready();
        askYesNo(1);
        return 0;
    }, "yesss\r");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, kTooLongExit);
}

TEST(LineEditor, PretypedLineIsTakenOverAndEdited) {
    PtyResult run = runInPty([](PtyChild& child) {
        initCurses();
        printText("Name: ");
        // Row 0, column 6 is where the text after "Name: " begins. The test sets this start
        // position, draws abc and fills tmpBuf itself, so that screen and buffer agree before the
        // read takes the line over.
        cursey = 0;
        cursex = 6;
        printText("abc");
        strcpy(tmpBuf, "abc");
        bufFull = 1;
        child.ready();
        char buffer[512];
        int result = readInput(buffer, sizeof buffer);
        child.report("text", std::to_string(result) + ":" + buffer);
        child.report("bufFull", std::to_string(bufFull));
        child.report("screen", dialogtest::screenSnapshot());
        return 0;
    }, "\x7f" "d\r");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.reports["text"], "1:abd");
    // The read clears the flag, so the pretyped text is used for one read and not again.
    EXPECT_EQ(run.reports["bufFull"], "0");
    EXPECT_EQ(snapshotRows(run.reports["screen"])[0], "Name: abd");
}

TEST(LineEditor, PretypedLineLongerThanTheBufferIsCut) {
    PtyResult run = runInPty([](PtyChild& child) {
        initCurses();
        strcpy(tmpBuf, "abcdefgh");
        bufFull = 1;
        child.ready();
        // Five bytes hold four characters and the NUL, so abcdefgh comes back as abcd. Excess
        // pretyped text is cut, while excess typed text ends the program.
        char buffer[5];
        readInput(buffer, sizeof buffer);
        child.report("text", buffer);
        return 0;
    }, "\r");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.reports["text"], "abcd");
}

TEST(LineEditor, ResizedTerminalAddsNothingToTheAnswer) {
    PtyResult run = runInPty([](PtyChild& child) {
        initCurses();
        struct winsize size = {};
        size.ws_row = 30;
        size.ws_col = 100;
        // A changed size makes the kernel send SIGWINCH, after which ncurses can return KEY_RESIZE
        // from a read. That code must not end up in the text.
        ioctl(0, TIOCSWINSZ, &size);
        child.ready();
        char buffer[512];
        readInput(buffer, sizeof buffer);
        child.report("text", buffer);
        return 0;
    }, "ab\r");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.reports["text"], "ab");
}
