// Yes/no answers, defaults preset from the answers, and the welcome screen's texts.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "dialogs/dialog_input.h"
#include "dialogs/dialog_manager.h"
#include "dialogs/dialog_yes_no.h"
#include "installcore/directory_screens.h"
#include "installcore/message_fill.h"
#include "installcore/screen_answers.h"
#include "installcore/wizard.h"
#include "pty_session.h"
#include "screen_probe.h"

using dialogtest::PtyChild;
using dialogtest::PtyResult;
using dialogtest::runInPty;
using dialogtest::snapshotRows;

// An empty answer, which includes null and a text that starts with a line break, counts as yes and
// as no, so a caller can ask for whichever is its default. Otherwise the first character decides:
// "yikes" is a yes, and whatever does not begin with y is a no, even " y" with its leading blank.
TEST(ScreenAnswers, YesAndNo) {
    struct Case {
        const char* answer;
        int yes;
        int no;
    } cases[] = {
        {"", 1, 1}, {nullptr, 1, 1}, {"\nrest", 1, 1}, {"Yes", 1, 0}, {"y", 1, 0}, {"yikes", 1, 0},
        {"No", 0, 1}, {"n", 0, 1},   {"maybe", 0, 1},  {" y", 0, 1},  {"1", 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer ? c.answer : "NULL");
        EXPECT_EQ(answerIsYes(c.answer), c.yes);
        EXPECT_EQ(answerIsNo(c.answer), c.no);
    }
    // The general form also compares first letters without regard to case.
    EXPECT_EQ(answerIs("Y", "yes"), 1);
    EXPECT_EQ(answerIs("Y", "Maybe"), 0);
}

TEST(ScreenAnswers, PresetDefaultTakesANonEmptyAnswer) {
    setenv("LC_ALL", "C", 1);
    InstallInfo answers;
    answers.setValue("ServerRoot", "/opt/orvane");
    answers.setValue("Empty", "");
    Wizard wizard;
    wizard.setInstallInfo(&answers);
    DialogInput screen(nullptr, "Prompt", "kept", nullptr, nullptr, nullptr, 0);
    // presetDefault receives just the screen and a key, so it can reach the answers only through
    // the wizard that the screen belongs to.
    screen.appendTo(&wizard);

    // Neither a missing key nor an empty value may wipe out the default that the screen already
    // has.
    presetDefault(&screen, "Missing");
    presetDefault(&screen, "Empty");
    EXPECT_STREQ(screen.input(), "kept");
    presetDefault(&screen, "ServerRoot");
    EXPECT_STREQ(screen.input(), "/opt/orvane");
}

// The value is compared without regard to case: "TRUE" switches both texts to configuration, while
// "false" gives the same texts as no key at all.
TEST(ScreenAnswers, WelcomeTextsFollowTheIntegratedVariant) {
    struct Case {
        const char* qenzUmbrix;
        std::string firstRow;
        std::string promptRow;
    } cases[] = {
        {nullptr, "Welcome to the Orvane Server Products installation program",
         "Would you like to continue with installation? [Yes]:"},
        {"TRUE", "Welcome to the Orvane Server Products configuration program",
         "Would you like to continue with configuration? [Yes]:"},
        {"false", "Welcome to the Orvane Server Products installation program",
         "Would you like to continue with installation? [Yes]:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.qenzUmbrix ? c.qenzUmbrix : "absent");
        // The screen needs a terminal, so it runs on a pseudo-terminal with a single Return as its
        // input, which accepts the default Yes. The screen's content comes back through report and
        // is checked after the run.
        PtyResult run = runInPty([&](PtyChild& child) {
            setenv("LC_ALL", "C", 1);
            DialogManager::initScreen();
            InstallInfo answers;
            if (c.qenzUmbrix) {
                answers.setValue("QenzUmbrix", c.qenzUmbrix);
            }
            Wizard wizard;
            wizard.setInstallInfo(&answers);
            // The texts are passed as null, since welcomeSetup supplies them once the answers are
            // known.
            DialogYesNo welcome(nullptr, nullptr, "Yes", welcomeSetup, nullptr, nullptr);
            welcome.appendTo(&wizard);
            child.ready();
            wizard.start();
            child.report("screen", dialogtest::screenSnapshot());
            return 0;
        }, "\r");
        ASSERT_EQ(run.exitCode, 0) << run.err;
        std::vector<std::string> rows = snapshotRows(run.reports["screen"]);
        // Guards the access to rows[5] below.
        ASSERT_GT(rows.size(), 20u);
        EXPECT_EQ(rows[5], c.firstRow);
        EXPECT_NE(run.reports["screen"].find(c.promptRow), std::string::npos) << run.reports["screen"];
    }
}

// Only the %s of the message is replaced. Other percent signs in the message, and those inside the
// value, must come out unchanged, as a real format call would try to read arguments for them.
TEST(ScreenAnswers, MessagesTakeTheirValueWithoutBeingFormats) {
    EXPECT_STREQ(fillMessage("Invalid URL \"%s\" %d%n\n", "ldap://x/%s%n").data(),
                 "Invalid URL \"ldap://x/%s%n\" %d%n\n");
    // A null value is printed as "(null)", and a message without %s is returned as it is, with the
    // value ignored.
    EXPECT_STREQ(fillMessage("%s components:", nullptr).data(), "(null) components:");
    EXPECT_STREQ(fillMessage("No value here", "x").data(), "No value here");
}
