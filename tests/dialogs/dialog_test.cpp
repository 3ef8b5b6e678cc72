// The dialog classes on a real pseudo-terminal: screens, answers and step results.
#include "dialogs/curses_screen.h"
#include "dialogs/dialog_alert.h"
#include "dialogs/dialog_input.h"
#include "dialogs/dialog_manager.h"
#include "dialogs/dialog_progress.h"
#include "dialogs/dialog_yes_no.h"
#include "pty_session.h"
#include "screen_probe.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>

using dialogtest::PtyChild;
using dialogtest::PtyResult;
using dialogtest::runInPty;
using dialogtest::snapshotRows;

namespace {

// The complete error output when more is typed than a dialog takes. The process ends with exit
// code 1, so such a run delivers no reports from after the dialog.
const char kTooLong[] = "\nThat's way too long. Exiting.\n\n";

/// What the callbacks of the dialog under test did, in order.
std::string events;

// 4 makes execute stop before drawing and return 4 after the leave callback has run.
int setupAbort(Dialog*) {
    events += "setup;";
    return 4;
}

// 2 accepts the default without showing the dialog; execute goes straight to the next callback.
int setupAccept(Dialog*) {
    events += "setup;";
    return 2;
}

// 0 lets the dialog be shown, unless its skip flag is set.
int setupShow(Dialog*) {
    events += "setup;";
    return 0;
}

// Notes the answer as the callback sees it. Its 3 becomes the result of execute, which tells it
// apart from the 2 that a dialog without a next callback gives.
int nextFinish(Dialog* dialog) {
    events += std::string("next:") + dialog->input() + ";";
    return 3;
}

void leave(Dialog*) {
    events += "leave;";
}

/// Starts the screen, builds the dialog, types the keys and executes it;
/// reports "result", "input", "events" and "screen".
PtyResult executeDialog(const std::function<Dialog*()>& make, const std::string& keys) {
    return runInPty([&](PtyChild& child) {
        setenv("LC_ALL", "C", 1);
        DialogManager::initScreen();
        // The dialog is built inside the child, after the screen has started, and deleted through
        // its base class when the lambda returns.
        std::unique_ptr<Dialog> dialog(make());
        child.ready();
        int result = dialog->execute();
        child.report("result", std::to_string(result));
        child.report("input", dialog->input());
        child.report("events", events);
        // The screen is still on here, so the snapshot shows it as the dialog left it, typed
        // characters included.
        child.report("screen", dialogtest::screenSnapshot());
        return 0;
    }, keys);
}

}  // namespace

TEST(Dialog, PromptShowsTheDefaultInBrackets) {
    // A default is shown in brackets before the colon, and without one the brackets are left out
    // too. The two-argument question brings its own prompt, "Do you want to continue". Texts with
    // percent signs must come out unchanged.
    struct Case {
        const char* name;
        std::function<Dialog*()> make;
        std::string promptRow;
    } cases[] = {
        {"input with default",
         [] { return new DialogInput("Text", "Install location", "/usr/quillon/servers", nullptr, nullptr, nullptr, 0); },
         "Install location [/usr/quillon/servers]: a"},
        {"input without default",
         [] { return new DialogInput("Text", "Computer name", nullptr, nullptr, nullptr, nullptr, 0); },
         "Computer name: a"},
        {"yes/no question", [] { return new DialogYesNo("Text", "Continue?", "Yes", nullptr, nullptr, nullptr); },
         "Continue? [Yes]: a"},
        {"confirmation question", [] { return new DialogYesNo("Text", "No"); },
         "Do you want to continue [No]: a"},
        {"percent signs", [] { return new DialogInput("Text", "Rate %s", "50%d", nullptr, nullptr, nullptr, 0); },
         "Rate %s [50%d]: a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The "a" is typed so that its echo shows where the input begins: right after the colon
        // and one blank.
        PtyResult run = executeDialog(c.make, "a\r");
        ASSERT_EQ(run.exitCode, 0) << run.err;
        std::vector<std::string> rows = snapshotRows(run.reports["screen"]);
        EXPECT_EQ(rows[3], std::string(79, '-'));
        EXPECT_EQ(rows[5], "Text");
        // The text is followed by an empty row, which puts the prompt in row 7, two below the
        // first text row.
        EXPECT_EQ(rows[6], "");
        EXPECT_EQ(rows[7], c.promptRow);
    }
}

TEST(Dialog, TextsAreShownAsTheyAreInTheirOrder) {
    PtyResult run = executeDialog([] {
        // A line break inside the text starts a new row. Each of the two texts is followed by an
        // empty row, so the prompt comes in row 10.
        Dialog* dialog = new DialogInput("First 100%s\nline two", "Prompt %n", nullptr, nullptr, nullptr, nullptr, 0);
        dialog->setText2("Second %d%%");
        return dialog;
    }, "\r");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::vector<std::string> rows = snapshotRows(run.reports["screen"]);
    EXPECT_EQ(rows[5], "First 100%s");
    EXPECT_EQ(rows[6], "line two");
    EXPECT_EQ(rows[7], "");
    EXPECT_EQ(rows[8], "Second %d%%");
    EXPECT_EQ(rows[9], "");
    EXPECT_EQ(rows[10], "Prompt %n:");
}

TEST(Dialog, SetTextWithNullKeepsAndWithEmptyRemovesTheText) {
    PtyResult run = executeDialog([] {
        Dialog* dialog = new DialogInput("Kept", "Prompt", nullptr, nullptr, nullptr, nullptr, 0);
        // Null leaves a text as it is, while an empty string takes it away. The second text is set
        // and removed again, and its empty row must go with it, so the prompt is in row 7 as with
        // a single text.
        dialog->setText(nullptr);
        dialog->setText2("Removed");
        dialog->setText2("");
        dialog->setPrompt(nullptr);
        return dialog;
    }, "\r");
    std::vector<std::string> rows = snapshotRows(run.reports["screen"]);
    EXPECT_EQ(rows[5], "Kept");
    EXPECT_EQ(rows[6], "");
    EXPECT_EQ(rows[7], "Prompt:");
    run = executeDialog([] {
        Dialog* dialog = new DialogInput("Removed", "Prompt", nullptr, nullptr, nullptr, nullptr, 0);
        dialog->setText("");
        return dialog;
    }, "\r");
    // With no text at all, the prompt moves up to row 5, the first row under the header.
    EXPECT_EQ(snapshotRows(run.reports["screen"])[5], "Prompt:");
}

TEST(Dialog, AnswerIsTheTypedTextOrTheDefault) {
    // An empty line gives the default. Ctrl-U (0x15) erases what was typed, so Return after it
    // counts as an empty line. Ctrl-B (0x02) goes back: the result is 1, the leave callback runs
    // instead of the next one, and the input is still the default.
    struct Case {
        std::string keys;
        std::string result;
        std::string input;
        std::string events;
    } cases[] = {
        {"\r", "3", "/opt/srv", "next:/opt/srv;"},
        {"/usr/srv\r", "3", "/usr/srv", "next:/usr/srv;"},
        {"/usr\x15\r", "3", "/opt/srv", "next:/opt/srv;"},
        {"\x02", "1", "/opt/srv", "leave;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        PtyResult run = executeDialog([] {
            return new DialogInput("Text", "Root", "/opt/srv", nullptr, nextFinish, leave, 0);
        }, c.keys);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.reports["result"], c.result);
        EXPECT_EQ(run.reports["input"], c.input);
        EXPECT_EQ(run.reports["events"], c.events);
    }
}

TEST(Dialog, WithoutPromptTheDialogStillWaitsForALine) {
    // Even without a prompt the line is read and its keys mean the same: Return goes on with 2,
    // Ctrl-B goes back with 1.
    for (auto [keys, result] : {std::pair<std::string, std::string>{"\r", "2"}, {"\x02", "1"}}) {
        PtyResult run = executeDialog([] { return new DialogInput("Only a text", nullptr, nullptr, nullptr, nullptr, nullptr, 0); },
                                      keys);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.reports["result"], result);
        std::vector<std::string> rows = snapshotRows(run.reports["screen"]);
        EXPECT_EQ(rows[5], "Only a text");
        // No stray colon may appear where the prompt would have been.
        EXPECT_EQ(rows[6], "");
    }
}

TEST(Dialog, SetupCallbackThatAbortsDrawsNothing) {
    PtyResult run = runInPty([](PtyChild& child) {
        DialogManager::initScreen();
        // Taken before the dialog exists and compared in the child after execute, so any change to
        // the screen's content would be noticed.
        std::string before = dialogtest::screenSnapshot();
        DialogInput dialog("Text", "Prompt", "Default", setupAbort, nextFinish, leave, 0);
        child.report("result", std::to_string(dialog.execute()));
        child.report("events", events);
        child.report("unchanged", before == dialogtest::screenSnapshot() ? "yes" : "no");
        return 0;
    }, "");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.reports["result"], "4");
    // The next callback must not run after an abort, but the leave callback does.
    EXPECT_EQ(run.reports["events"], "setup;leave;");
    EXPECT_EQ(run.reports["unchanged"], "yes");
    // Looks at the bytes sent as well, since a text drawn and then erased would not show in the
    // snapshots.
    EXPECT_EQ(run.terminal.find("Text"), std::string::npos);
}

TEST(Dialog, AcceptedOrSkippedDialogRunsItsNextCallbackUnseen) {
    // Two ways lead past the screen: a setup callback that returns 2, or the skip flag, which also
    // works when the setup callback returned 0. The setup callback runs in both. The default is
    // then the answer given to the next callback; without one the result is 2.
    struct Case {
        const char* name;
        std::function<Dialog*()> make;
        std::string result;
        std::string events;
    } cases[] = {
        {"setup accepts", [] { return new DialogInput("Text", "P", "Default", setupAccept, nextFinish, leave, 0); },
         "3", "setup;next:Default;"},
        {"skip flag", [] {
             Dialog* dialog = new DialogInput("Text", "P", "Default", setupShow, nextFinish, leave, 0);
             dialog->setSkip(1);
             return dialog;
         }, "3", "setup;next:Default;"},
        {"skip flag without next callback", [] {
             Dialog* dialog = new DialogInput("Text", "P", "Default", nullptr, nullptr, nullptr, 0);
             dialog->setSkip(1);
             return dialog;
         }, "2", ""},
        {"answer-only question accepted by its setup", [] {
             Dialog* dialog = new DialogYesNo("Text", "Yes");
             dialog->setSetupCallback(setupAccept);
             return dialog;
         }, "2", "setup;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // No keys are typed, so a dialog that waited for input would have nothing to read.
        PtyResult run = executeDialog(c.make, "");
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.reports["result"], c.result);
        EXPECT_EQ(run.reports["events"], c.events);
        EXPECT_EQ(run.terminal.find("Text"), std::string::npos);
    }
}

TEST(DialogYesNo, ConfirmationQuestionAnswers) {
    // This form turns the answer into a result: yes gives 2, no gives 0, anything else -1, and
    // Ctrl-B gives 1. An empty line counts as the default, here "No". Ctrl-E (0x05) followed by
    // Return gives -1 like "x", so it is not treated as an empty line.
    struct Case {
        std::string keys;
        std::string result;
    } cases[] = {
        {"\r", "0"}, {"y\r", "2"}, {"Yes\r", "2"}, {"n\r", "0"}, {"No\r", "0"},
        {"x\r", "-1"}, {"\x02", "1"}, {"\x05\r", "-1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        PtyResult run = executeDialog([] { return new DialogYesNo("Warning", "No"); }, c.keys);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.reports["result"], c.result);
    }
}

TEST(DialogYesNo, QuestionWithCallbacksPassesTheAnswerOn) {
    // With its own prompt and callbacks the question does not interpret the answer. The "n" goes
    // to the next callback as typed, and that callback's 3 is the result.
    PtyResult run = executeDialog([] { return new DialogYesNo("Text", "Prompt", "Yes", nullptr, nextFinish, leave); },
                                  "n\r");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.reports["result"], "3");
    EXPECT_EQ(run.reports["events"], "next:n;");
}

TEST(DialogYesNo, FifthCharacterEndsTheProgram) {
    // Five characters are already too many for a question, and the whole program ends rather than
    // the answer being cut. Neither callback can be checked, as the process is gone before it
    // reports.
    PtyResult run = executeDialog([] { return new DialogYesNo("Text", "Prompt", "Yes", nullptr, nextFinish, leave); },
                                  "yesss\r");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, kTooLong);
}

TEST(DialogYesNo, ArgumentlessConstructorTakesLongAnswers) {
    PtyResult run = executeDialog([] {
        Dialog* dialog = new DialogYesNo();
        // Only the prompt is set. The short limit belongs to the constructors with arguments, so
        // these 14 characters are accepted here.
        dialog->setPrompt("Prompt");
        return dialog;
    }, "yes, certainly\r");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.reports["input"], "yes, certainly");
}

TEST(Dialog, InputLimitIsKeptBetweenOneAnd512) {
    // The limit counts the closing zero byte, so 3 takes "ab" but not "abc". A limit of 0 is
    // raised to 1, which allows only an empty line, and 1000 is lowered to 512, which allows 511
    // characters.
    struct Case {
        int limit;
        std::string keys;
        int exitCode;
    } cases[] = {
        {3, "ab\r", 0}, {3, "abc\r", 1}, {0, "\r", 0}, {0, "a\r", 1},
        {1000, std::string(511, 'x') + "\r", 0}, {1000, std::string(512, 'x') + "\r", 1},
    };
    for (const Case& c : cases) {
        // Only the first five keys go into the trace, to keep the long inputs out of the messages.
        SCOPED_TRACE(std::to_string(c.limit) + " " + c.keys.substr(0, 5));
        PtyResult run = executeDialog([&] {
            Dialog* dialog = new DialogInput("Text", "Prompt", nullptr, nullptr, nullptr, nullptr, 0);
            dialog->setMaxInput(c.limit);
            return dialog;
        }, c.keys);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_EQ(run.err, c.exitCode ? kTooLong : "");
    }
}

TEST(DialogAlert, ShowsItsTextsAndWaitsForOneKey) {
    PtyResult run = executeDialog([] {
        Dialog* alert = new DialogAlert("ERROR: 100% of %s failed.");
        alert->setText2("Second text");
        return alert;
    }, "k");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.reports["result"], "0");
    std::vector<std::string> rows = snapshotRows(run.reports["screen"]);
    EXPECT_EQ(rows[5], "ERROR: 100% of %s failed.");
    // Unlike in an input dialog, no empty row separates the texts of an alert.
    EXPECT_EQ(rows[6], "Second text");
    EXPECT_EQ(rows[7], "Press any key to continue.");
}

TEST(DialogProgress, ClearsTheScreenOnItsFirstLineOnly) {
    PtyResult run = runInPty([](PtyChild& child) {
        DialogManager::initScreen();
        // Left on the screen so that the clearing can be seen: it must be gone in the snapshot.
        Dialog::print("old screen text");
        DialogProgress progress;
        child.report("result", std::to_string(progress.execute()));
        progress.print("Extracting 10%...\n");
        // A null text between two lines must be ignored: it prints nothing and does not clear the
        // screen again.
        progress.print(nullptr);
        progress.print("done\n");
        child.report("screen", dialogtest::screenSnapshot());
        return 0;
    }, "");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.reports["result"], "0");
    std::vector<std::string> rows = snapshotRows(run.reports["screen"]);
    EXPECT_EQ(rows[0], "");
    EXPECT_EQ(rows[1], std::string(36, ' ') + "Tarvik");
    EXPECT_EQ(rows[5], "Extracting 10%...");
    // "done" stands below the first line, so the later print went on from the cursor and did not
    // clear.
    EXPECT_EQ(rows[6], "done");
    EXPECT_EQ(run.reports["screen"].find("old screen text"), std::string::npos);
}

TEST(Dialog, PrintAtCursorKeepsTheCursor) {
    PtyResult run = runInPty([](PtyChild& child) {
        DialogManager::initScreen();
        Dialog::print("Name: ");
        Dialog::printAtCursor("[%s]");
        // Null prints nothing and leaves the cursor alone, so both checks below depend only on the
        // two calls before it.
        Dialog::printAtCursor(nullptr);
        child.report("screen", dialogtest::screenSnapshot());
        return 0;
    }, "");
    EXPECT_EQ(snapshotRows(run.reports["screen"])[0], "Name: [%s]");
    // The cursor stays in column 6, right after "Name: ", although "[%s]" was written from there
    // on.
    EXPECT_EQ(dialogtest::snapshotCursor(run.reports["screen"]), "0,6");
}

TEST(Dialog, PauseAfterTheScreenEndedUsesStandardInputAndOutput) {
    PtyResult run = runInPty([](PtyChild& child) {
        DialogManager::initScreen();
        DialogManager::endScreen();
        child.ready();
        // With the screen ended, a null text brings up the standard one, and a whole line is read
        // instead of a key.
        Dialog::pause(nullptr);
        char rest[64] = "";
        // Reads on from where pause stopped. Getting the second line shows that pause took exactly
        // one line and left the rest for the program.
        child.report("rest", fgets(rest, sizeof rest, stdin) ? rest : "");
        return 0;
    }, "first line\rsecond line\r");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.terminal.find("\r\nPress Return to continue...\r\n"), std::string::npos);
    EXPECT_EQ(run.reports["rest"], "second line\n");
}

TEST(Dialog, PauseOnTheScreenReadsAShortLine) {
    // On the screen a pause takes 47 characters. The 48th leaves no room for the closing zero byte
    // and ends the program.
    struct Case {
        std::string keys;
        int exitCode;
    } cases[] = {{std::string(47, 'x') + "\r", 0}, {std::string(48, 'x') + "\r", 1}};
    for (const Case& c : cases) {
        PtyResult run = runInPty([](PtyChild& child) {
            DialogManager::initScreen();
            DialogManager::clearScreen();
            child.ready();
            Dialog::pause("Check the 100% done log.");
            child.report("screen", dialogtest::screenSnapshot());
            return 0;
        }, c.keys);
        EXPECT_EQ(run.exitCode, c.exitCode);
        if (c.exitCode == 0) {
            std::vector<std::string> rows = snapshotRows(run.reports["screen"]);
            // clearScreen leaves the cursor in row 5, and pause starts with a new line, so its
            // text comes in row 6.
            EXPECT_EQ(rows[5], "");
            EXPECT_EQ(rows[6], "Check the 100% done log.");
        } else {
            // The process ended inside pause, before the screen was reported, so only the error
            // text can be checked in this case.
            EXPECT_EQ(run.err, kTooLong);
        }
    }
}

TEST(Dialog, HeaderStaticsFeedTheHeaderLines) {
    // In the reported statics, _title holds the first header line and _product the product. A null
    // product leaves both _product and the drawn title at their own defaults, which are different
    // texts. setProduct also sets the first line, so the vendor shown changes with it.
    struct Case {
        const char* name;
        std::function<void()> change;
        std::string firstLine;
        std::string title;
        std::string statics;
    } cases[] = {
        {"product, vendor and extra", [] { Dialog::setHeader("Orvane Server Products", "Tarvik", "Configuration"); },
         "Tarvik", "Orvane Server Products Configuration", "Tarvik|Orvane Server Products"},
        {"vendor alone keeps the title line", [] { Dialog::setHeader(nullptr, "Other Vendor"); },
         "Other Vendor", "Orvane Server Family Installation/Uninstallation", "Other Vendor|Kelvora"},
        {"product and vendor", [] { Dialog::setHeader("Orvane Server Products", "Tarvik"); },
         "Tarvik", "Orvane Server Products Installation/Uninstallation", "Tarvik|Orvane Server Products"},
        {"product alone", [] { Dialog::setProduct("Web Server"); },
         "Tarvik Inc.", "Web Server Installation/Uninstallation", "Tarvik Inc.|Web Server"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PtyResult run = runInPty([&](PtyChild& child) {
            DialogManager::initScreen();
            // Runs before clearScreen, which draws the header from the values set by then.
            c.change();
            DialogManager::clearScreen();
            // The statics are changed in the child, so they have to be reported from there.
            child.report("statics", std::string(Dialog::_title.data()) + "|" + Dialog::_product.data());
            child.report("screen", dialogtest::screenSnapshot());
            return 0;
        }, "");
        ASSERT_EQ(run.exitCode, 0) << run.err;
        std::vector<std::string> rows = snapshotRows(run.reports["screen"]);
        // Centred in 79 of the 80 columns and rounded down: the 12 characters of "Other Vendor"
        // get (79 - 12) / 2 = 33 blanks.
        EXPECT_EQ(rows[1], std::string((79 - c.firstLine.size()) / 2, ' ') + c.firstLine);
        EXPECT_EQ(rows[2], std::string((79 - c.title.size()) / 2, ' ') + c.title);
        EXPECT_EQ(run.reports["statics"], c.statics);
    }
}
