// DialogProgress: progress lines printed on one screen under the header.
#pragma once

#include "dialogs/dialog.h"

class DialogProgress : public Dialog {
public:
    DialogProgress();

    /// Shows nothing; 0.
    int execute() override;
    /// The first call clears the screen under the header; every call prints
    /// the text and refreshes.
    void print(const char* text);

private:
    int started_ = 0;
};
