// DialogInput: a question answered with a line of text.
#pragma once

#include "dialogs/dialog.h"

class DialogInput : public Dialog {
public:
    DialogInput();
    /// convertToUTF8 1: the answer is converted from the local charset to UTF-8.
    DialogInput(const char* text, const char* prompt, const char* defaultText,
                SetupCallback setup, NextCallback next, LeaveCallback leave, int convertToUTF8);

    int execute() override;
};
