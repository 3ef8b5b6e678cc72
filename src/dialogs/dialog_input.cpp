/*
 * Runs the question body of the base class, then gives an accepted answer to the next callback and
 * reports other results through the leave callback.
 */
#include "dialogs/dialog_input.h"

DialogInput::DialogInput() = default;

DialogInput::DialogInput(const char* text, const char* prompt, const char* defaultText,
                         SetupCallback setup, NextCallback next, LeaveCallback leave, int convertToUTF8)
    : Dialog(text, prompt, defaultText, setup, next, leave) {
    setConvertsToUTF8(convertToUTF8);
}

int DialogInput::execute() {
    int result = run();
    if (result == 2) {
        return callNext();
    }
    callLeave();
    return result;
}
