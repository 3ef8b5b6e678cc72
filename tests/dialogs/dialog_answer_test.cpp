// What a dialog keeps of an answer: passwords, UTF-8 conversion and properties.
#include "dialogs/dialog_input.h"
#include "dialogs/dialog_manager.h"
#include "pty_session.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

using dialogtest::PtyChild;
using dialogtest::PtyResult;
using dialogtest::runInPty;

namespace {

/// The password the next callback took.
std::string taken;

// Serves as the next callback of the dialog under test. A 0 from readPassword means the user went
// back, and the callback then returns 1 without touching taken; otherwise it returns 2 to go on.
int takePassword(Dialog* dialog) {
    Dialog::print("Password: ");
    if (dialog->readPassword() == 0) {
        return 1;
    }
    // Copied here because the dialog zeroes its answer buffer once this callback has returned.
    taken = dialog->typed();
    return 2;
}

/// 1 when every byte of the dialog's answer buffer is zero.
std::string answerBufferIsZero(const Dialog& dialog) {
    // Goes through the whole capacity rather than stopping at the first zero byte, since the rest
    // of a password could still lie behind a terminator. The result is the word "yes" or "no".
    for (int i = 0; i < Dialog::kInputCapacity; ++i) {
        if (dialog.typed()[i] != '\0') {
            return "no";
        }
    }
    return "yes";
}

/// Executes a UTF-8 input dialog in the C locale (whose charset is ISO-8859-1);
/// reports "input".
PtyResult executeUTF8Dialog(const std::string& keys) {
    return runInPty([](PtyChild& child) {
        // Set before initScreen, so that the locale is already in the environment when the screen
        // starts.
        setenv("LC_ALL", "C", 1);
        DialogManager::initScreen();
        // The last argument, 1, turns on the conversion of the typed answer to UTF-8.
        DialogInput dialog("Text", "Name", nullptr, nullptr, nullptr, nullptr, 1);
        child.ready();
        dialog.execute();
        child.report("input", dialog.input());
        return 0;
    }, keys);
}

}  // namespace

TEST(DialogAnswer, PasswordIsWipedOnceTheNextCallbackTookIt) {
    // In both runs the first Return accepts the default "admin", and the password is typed into
    // the callback after that. The first run ends it with Return; the second leaves with Ctrl-B
    // (0x02), so the result is 1 and nothing is taken.
    for (auto [keys, result, password] : {std::tuple<std::string, std::string, std::string>{"\rKp7Vw\r", "2", "Kp7Vw"},
                                           {"\rKp7Vw\x02", "1", ""}}) {
        SCOPED_TRACE(keys);
        PtyResult run = runInPty([](PtyChild& child) {
            DialogManager::initScreen();
            DialogInput dialog("Text", "Administrator", "admin", nullptr, takePassword, nullptr, 0);
            child.ready();
            child.report("result", std::to_string(dialog.execute()));
            child.report("taken", taken);
            // Checked after execute has returned. The buffer must be zero on both ways out, also
            // when the typed password was abandoned with Ctrl-B.
            child.report("wiped", answerBufferIsZero(dialog));
            child.report("input", dialog.input());
            return 0;
        }, keys);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.reports["result"], result);
        EXPECT_EQ(run.reports["taken"], password);
        EXPECT_EQ(run.reports["wiped"], "yes");
        // Wiping the typed password must not touch the answer to the dialog's own question.
        EXPECT_EQ(run.reports["input"], "admin");
        // The password must not be echoed, so its characters may not appear anywhere in the
        // terminal output.
        EXPECT_EQ(run.terminal.find("Kp7Vw"), std::string::npos);
    }
}

TEST(DialogAnswer, TypedTextIsNotWiped) {
    PtyResult run = runInPty([](PtyChild& child) {
        DialogManager::initScreen();
        DialogInput dialog("Text", "Name", nullptr, nullptr, nullptr, nullptr, 0);
        child.ready();
        dialog.execute();
        child.report("input", dialog.input());
        return 0;
    }, "visible\r");
    // The counterpart of the password test: an ordinary answer has to survive execute, because
    // callers read it afterwards.
    EXPECT_EQ(run.reports["input"], "visible");
}

TEST(DialogAnswer, UTF8DialogConvertsTheAnswer) {
    PtyResult run = executeUTF8Dialog("Caf\xe9\r");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The single byte 0xE9 is é in ISO-8859-1 and becomes the two bytes 0xC3 0xA9.
    EXPECT_EQ(run.reports["input"], "Caf\xc3\xa9");
}

TEST(DialogAnswer, UTF8FormLongerThanTheInputIsCutAtACharacter) {
    // 300 typed bytes become 600 bytes of UTF-8; 255 whole characters fit in 511 bytes.
    std::string expected;
    // 255 characters of two bytes make 510 bytes. A 256th would need 512, so the last free byte
    // stays unused rather than holding half a character.
    for (int i = 0; i < 255; ++i) {
        expected += "\xc3\xa9";
    }
    // 300 bytes are within what may be typed, so it is the converted form that gets cut here, not
    // the typing that is refused.
    PtyResult run = executeUTF8Dialog(std::string(300, '\xe9') + "\r");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.reports["input"], expected);
}

TEST(DialogAnswer, UTF8DialogShowsItsDefaultInUTF8) {
    // Runs once with and once without conversion. Only the bytes shown between the brackets
    // differ; the accepted default is the same in both.
    for (int convert : {1, 0}) {
        PtyResult run = runInPty([convert](PtyChild& child) {
            setenv("LC_ALL", "C", 1);
            DialogManager::initScreen();
            DialogInput dialog("Text", "Name", "Caf\xe9", nullptr, nullptr, nullptr, convert);
            child.ready();
            dialog.execute();
            child.report("input", dialog.input());
            return 0;
        }, "\r");
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_NE(run.terminal.find(convert ? "[Caf\xc3\xa9]: " : "[Caf\xe9]: "), std::string::npos) << convert;
        // The default itself stays as it was given.
        EXPECT_EQ(run.reports["input"], "Caf\xe9");
    }
}

TEST(DialogAnswer, PropertiesAreTextsAndNumbers) {
    DialogInput dialog;
    // 7 marks a value that nobody has written: after the failed lookup it must still be there.
    long value = 7;
    EXPECT_EQ(dialog.property("Components"), nullptr);
    EXPECT_EQ(dialog.propertyLong("Components", &value), -1);
    EXPECT_EQ(value, 7);

    dialog.setProperty("Components", "42");
    // Stored as "Components" and found as "components", so the case of a property name does not
    // matter.
    EXPECT_EQ(dialog.propertyLong("components", &value), 0);
    EXPECT_EQ(value, 42);

    // Replaces the earlier text under the same name. The number needs more than 32 bits, so a step
    // through int on the way in or out would show.
    dialog.setProperty("Components", -123456789012L);
    EXPECT_STREQ(dialog.property("Components"), "-123456789012");
    EXPECT_EQ(dialog.propertyLong("Components", &value), 0);
    EXPECT_EQ(value, -123456789012L);

    dialog.setProperty("Name", "not a number");
    value = 7;
    // The 0 only says that the property exists. Text that is not a number leaves the caller's
    // value alone, so a caller has to give it a sensible start value.
    EXPECT_EQ(dialog.propertyLong("Name", &value), 0);
    EXPECT_EQ(value, 7);
    EXPECT_STREQ(dialog.property("Components"), "-123456789012");
}

TEST(DialogAnswer, NewDialogStartsEmpty) {
    DialogInput dialog;
    EXPECT_STREQ(dialog.input(), "");
    EXPECT_EQ(dialog.answered(), 0);
    EXPECT_EQ(dialog.skip(), 0);
    EXPECT_EQ(dialog.owner(), nullptr);
    // Without a next callback the result is 2, the value for going on. callLeave without a
    // callback must simply do nothing.
    EXPECT_EQ(dialog.callNext(), 2);
    dialog.callLeave();
    dialog.setDefault("/opt");
    EXPECT_STREQ(dialog.input(), "/opt");
    dialog.setDefault("");
    EXPECT_STREQ(dialog.input(), "");
}
