/*
 * Asks through the shared question body, then reads an accepted answer itself or leaves it to the
 * next callback, depending on which constructor built the dialog.
 */
#include "dialogs/dialog_yes_no.h"

DialogYesNo::DialogYesNo() = default;

DialogYesNo::DialogYesNo(const char* text, const char* prompt, const char* defaultText,
                         SetupCallback setup, NextCallback next, LeaveCallback leave)
    : Dialog(text, prompt, defaultText, setup, next, leave) {
    setMaxInput(kYesNoCapacity);
}

DialogYesNo::DialogYesNo(const char* text, const char* defaultText)
    : DialogYesNo(text, "Do you want to continue", defaultText, nullptr, nullptr, nullptr) {
    answerOnly_ = 1;
}

int DialogYesNo::execute() {
    int result = run();
    if (result == 2) {
        return answerOnly_ ? answer() : callNext();
    }
    callLeave();
    return result;
}

int DialogYesNo::answer() const {
    // Only the first character counts, so "yes" and "yeti" both give 2; an empty answer without a
    // default text ends in the default case.
    switch (input()[0]) {
    case 'Y':
    case 'y':
        return 2;
    case 'N':
    case 'n':
        return 0;
    default:
        return kNeitherYesNo;
    }
}
