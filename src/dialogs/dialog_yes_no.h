// DialogYesNo: a question answered with yes or no.
#pragma once

#include "dialogs/dialog.h"

/// A yes/no question (answers of at most 4 characters). A confirmation
/// question built from a text and a default returns its own reading of the
/// answer instead of running a next callback.
class DialogYesNo : public Dialog {
public:
    /// answer() of a text that is neither yes nor no: none of the step results,
    /// so the calling step is shown again.
    static constexpr int kNeitherYesNo = -1;

    DialogYesNo();
    DialogYesNo(const char* text, const char* prompt, const char* defaultText,
                SetupCallback setup, NextCallback next, LeaveCallback leave);
    /// A confirmation question: prompt "Do you want to continue", no callbacks.
    DialogYesNo(const char* text, const char* defaultText);

    int execute() override;
    /// 2 for an answer starting with "y" or "Y", 0 for "n" or "N", else kNeitherYesNo.
    int answer() const;

private:
    static constexpr int kYesNoCapacity = 5;

    int answerOnly_ = 0;
};
