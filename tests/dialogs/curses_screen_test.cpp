// Starting and ending curses, the header, output and the fatal exit, on a real pseudo-terminal.
#include "dialogs/curses_screen.h"
#include "dialogs/dialog_manager.h"
#include "dialogs/line_editor.h"
#include "dialogs/screen_header.h"
#include "pty_session.h"
#include "screen_probe.h"

#include <gtest/gtest.h>

#include <curses.h>
#include <vector>

using dialogtest::PtyChild;
using dialogtest::PtyOptions;
using dialogtest::PtyResult;
using dialogtest::runInPty;
using dialogtest::snapshotCursor;
using dialogtest::snapshotRows;

namespace {

// The test compares this with everything the terminal received, so the missing space after the
// first full stop and the CR LF line end both count.
const char kNoTerminal[] = "Can't initialize curses screen.Possible cause: your TERM is not set correctly\r\n";

// Filled inside the child run, so its content reaches the assertions only through child.report.
std::vector<std::string> typesTried;

// Stands in for the terminal opener: it notes the type it was asked for and returns false, which
// makes the caller go on to its next candidate. A null type is noted as "(null)" because a
// std::string cannot be built from a null pointer.
bool refuseEveryType(const char* type) {
    typesTried.push_back(type ? type : "(null)");
    return false;
}

// Puts a ";" after each item, the last one included, so {"bogus", "ansi"} gives "bogus;ansi;" and
// an empty list gives "".
std::string joined(const std::vector<std::string>& items) {
    std::string text;
    for (const std::string& item : items) {
        text += item + ";";
    }
    return text;
}

/// Clears the screen with the header after the given header change; reports "screen".
PtyResult headerScreen(const std::function<void()>& change, unsigned short columns = 80) {
    PtyOptions options;
    options.columns = columns;
    return runInPty([&](PtyChild& child) {
        initCurses();
        // The change has to come between the start of curses and clearWithHeader, because the
        // header is drawn by that call. The "text" printed afterwards shows where the header
        // leaves the cursor.
        change();
        clearWithHeader();
        printText("text");
        child.report("screen", dialogtest::screenSnapshot());
        return 0;
    }, "", options);
}

}  // namespace

TEST(CursesScreen, TerminalTypeFallsBackToAnsi) {
    // An unknown type and an unset TERM both end up as "ansi", while a type that can be opened is
    // kept. termname() gives the name curses really started with.
    struct Case {
        const char* term;
        const char* started;
    } cases[] = {{"vt100", "vt100"}, {"xterm", "xterm"}, {"no-such-terminal", "ansi"}, {nullptr, "ansi"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.term ? c.term : "TERM unset");
        PtyOptions options;
        options.term = c.term;
        PtyResult run = runInPty([](PtyChild& child) {
            initCurses();
            child.report("type", termname());
            // Has to be read before endCurses, which would turn the flag to 1.
            child.report("ended", std::to_string(cursesEnded()));
            endCurses();
            return 0;
        }, "", options);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.reports["type"], c.started);
        EXPECT_EQ(run.reports["ended"], "0");
        EXPECT_EQ(run.terminal.find("Can't initialize"), std::string::npos);
    }
}

TEST(CursesScreen, NoTerminalTypeGivesTheNoticeAndNothingIsDrawn) {
    PtyOptions options;
    options.term = "bogus";
    PtyResult run = runInPty([](PtyChild& child) {
        // The opener must be replaced before initScreen, or the real one would be asked and could
        // succeed.
        setTerminalOpener(refuseEveryType);
        DialogManager::initScreen();
        child.report("tried", joined(typesTried));
        child.report("ended", std::to_string(cursesEnded()));
        // From here on the drawing calls run without a screen. Each must return without writing a
        // byte, which the comparison of the whole terminal output with the notice checks.
        DialogManager::clearScreen();
        printText("drawn");
        printKeepCursor("drawn");
        refreshScreen();
        // No key is sent in this test, so pauseScreen has to return -1 at once instead of waiting.
        child.report("key", std::to_string(pauseScreen("%s", "drawn")));
        DialogManager::endScreen();
        char buffer[16];
        // Must stay the last call, since it ends the process: the return 0 below is not reached
        // and the exit code is 1.
        readInput(buffer, sizeof buffer);
        return 0;
    }, "", options);
    // The type from TERM comes first, then the two fallbacks in this order, each tried once.
    EXPECT_EQ(run.reports["tried"], "bogus;ansi;vt100;");
    // A failed start leaves the flag at 0, whereas a program that has not tried to start curses
    // sees 1, as EndedFlagFollowsTheScreen shows.
    EXPECT_EQ(run.reports["ended"], "0");
    EXPECT_EQ(run.reports["key"], "-1");
    EXPECT_EQ(run.terminal, kNoTerminal);
    // Reading needs a screen: the program ends as when input cannot be read.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "\nCould not read your input. Exiting.\n\n");
}

TEST(CursesScreen, HeaderAtEightyColumns) {
    PtyResult run = headerScreen([] {});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::vector<std::string> rows = snapshotRows(run.reports["screen"]);
    EXPECT_EQ(rows[0], "");
    // Lines are centred in one column less than the terminal has: (79 - 6) / 2 = 36 blanks here,
    // and (79 - 48) / 2 = 15 for the title below. The rule is 79 dashes for the same reason.
    EXPECT_EQ(rows[1], std::string(36, ' ') + "Tarvik");
    EXPECT_EQ(rows[2], std::string(15, ' ') + "Orvane Server Family Installation/Uninstallation");
    EXPECT_EQ(rows[3], std::string(79, '-'));
    EXPECT_EQ(rows[4], "");
    // The header takes rows 0 to 4, so the first text of a screen lands in row 5. Other tests
    // count on this row.
    EXPECT_EQ(rows[5], "text");
}

TEST(CursesScreen, HeaderFollowsTheTerminalWidth) {
    PtyResult run = headerScreen([] { setHeaderText("Web", nullptr, nullptr); }, 40);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::vector<std::string> rows = snapshotRows(run.reports["screen"]);
    // With 40 columns the usable width is 39: (39 - 6) / 2 = 16 blanks, and (39 - 31) / 2 = 4 for
    // the title.
    EXPECT_EQ(rows[1], std::string(16, ' ') + "Tarvik");
    EXPECT_EQ(rows[2], std::string(4, ' ') + "Web Installation/Uninstallation");
    EXPECT_EQ(rows[3], std::string(39, '-'));
}

TEST(CursesScreen, SetHeaderTextChangesTheLinesGiven) {
    // A null argument keeps the line's default. Without a product the whole title stays as it was,
    // and the extra word "Configuration" is not used. The case with percent signs shows that
    // header texts are not taken as formats.
    struct Case {
        const char* name;
        std::function<void()> change;
        std::string firstLine;
        std::string title;
    } cases[] = {
        {"product alone", [] { setHeaderText("Orvane Server Products", nullptr, nullptr); },
         "Tarvik", "Orvane Server Products Installation/Uninstallation"},
        {"product and extra", [] { setHeaderText("Orvane Server Products", "Tarvik Inc.", "Configuration"); },
         "Tarvik Inc.", "Orvane Server Products Configuration"},
        {"no product", [] { setHeaderText(nullptr, "Other Vendor", "Configuration"); },
         "Other Vendor", "Orvane Server Family Installation/Uninstallation"},
        {"percent signs", [] { setHeaderText("100%s %n", "%d%%", nullptr); },
         "%d%%", "100%s %n Installation/Uninstallation"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PtyResult run = headerScreen(c.change);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        std::vector<std::string> rows = snapshotRows(run.reports["screen"]);
        // The division rounds down, so an odd blank goes to the right: 11 characters get (79 - 11)
        // / 2 = 34 blanks, 6 characters get 36 of the 73 left over.
        EXPECT_EQ(rows[1], std::string((79 - c.firstLine.size()) / 2, ' ') + c.firstLine);
        EXPECT_EQ(rows[2], std::string((79 - c.title.size()) / 2, ' ') + c.title);
    }
}

TEST(CursesScreen, PrintCenteredAddsNoBlanksWhenTheTextIsWider) {
    PtyResult run = runInPty([](PtyChild& child) {
        initCurses();
        // (10 - 3) / 2 gives 3 blanks. The next text appears one row lower, so printCentered ends
        // the line itself.
        printCentered(10, "abc");
        // The text is one character wider than the field. The difference must count as zero
        // blanks; in unsigned arithmetic 3 - 4 would wrap to a huge number.
        printCentered(3, "abcd");
        printCentered(0, "x");
        child.report("screen", dialogtest::screenSnapshot());
        return 0;
    }, "");
    std::vector<std::string> rows = snapshotRows(run.reports["screen"]);
    EXPECT_EQ(rows[0], "   abc");
    EXPECT_EQ(rows[1], "abcd");
    EXPECT_EQ(rows[2], "x");
}

TEST(CursesScreen, PrintKeepCursorLeavesTheCursorInPlace) {
    PtyResult run = runInPty([](PtyChild& child) {
        initCurses();
        printText("Name: ");
        printKeepCursor("(100% sure)");
        child.report("screen", dialogtest::screenSnapshot());
        return 0;
    }, "");
    EXPECT_EQ(snapshotRows(run.reports["screen"])[0], "Name: (100% sure)");
    // "Name: " is six characters long, so row 0, column 6 is where the cursor stood before
    // printKeepCursor wrote its text.
    EXPECT_EQ(snapshotCursor(run.reports["screen"]), "0,6");
}

TEST(CursesScreen, PauseScreenWaitsForOneKey) {
    PtyResult run = runInPty([](PtyChild& child) {
        initCurses();
        // The screen is ended on purpose: pauseScreen has to bring it back before it can show its
        // text and read a key, and "ended after" checks that.
        endCurses();
        child.report("ended", std::to_string(cursesEnded()));
        child.ready();
        int key = pauseScreen("%d files copied.\n", 12);
        child.report("ended after", std::to_string(cursesEnded()));
        child.report("key", std::to_string(key));
        child.report("screen", dialogtest::screenSnapshot());
        return 0;
    }, "q");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.reports["ended"], "1");
    EXPECT_EQ(run.reports["ended after"], "0");
    // 113 is the character code of the "q" that was typed; no Return was needed.
    EXPECT_EQ(run.reports["key"], "113");
    std::vector<std::string> rows = snapshotRows(run.reports["screen"]);
    EXPECT_EQ(rows[0], "12 files copied.");
    EXPECT_EQ(rows[1], "Press any key to continue.");
}

TEST(CursesScreen, ScreenFatalEndsTheScreenAndTheProcess) {
    // The return type is written out because the body has no return statement: screenFatal does
    // not come back, and the lambda would otherwise be deduced as void.
    PtyResult run = runInPty([](PtyChild& child) -> int {
        initCurses();
        printText("on the screen");
        refreshScreen();
        child.report("before", "yes");
        screenFatal("Disk %s is full.\n", "/var");
    }, "");
    EXPECT_EQ(run.reports["before"], "yes");
    EXPECT_EQ(run.exitCode, 1);
    // screenFatal puts a newline before and after the formatted text. The second one at the end
    // here comes from the format itself.
    EXPECT_EQ(run.err, "\nDisk /var is full.\n\n");
    // endwin puts the cursor on the last row before the text is written.
    EXPECT_NE(run.terminal.find("\x1b[24;1H"), std::string::npos);
}

TEST(CursesScreen, EndedFlagFollowsTheScreen) {
    PtyResult run = runInPty([](PtyChild& child) {
        std::string states = std::to_string(cursesEnded());
        initCurses();
        states += std::to_string(cursesEnded());
        endCurses();
        states += std::to_string(cursesEnded());
        // Drawing after endCurses resumes the screen, so the flag falls back to 0. clearWithHeader
        // does the same after the second endCurses, which is why the sequence is 1, 0, 1, 0, 0.
        refreshScreen();
        states += std::to_string(cursesEnded());
        endCurses();
        clearWithHeader();
        states += std::to_string(cursesEnded());
        child.report("states", states);
        return 0;
    }, "");
    EXPECT_EQ(run.reports["states"], "10100");
}
