/*
 * Clears the screen before the first line only, so that later progress lines accumulate below it.
 */
#include "dialogs/dialog_progress.h"

#include "dialogs/screen_header.h"

DialogProgress::DialogProgress() = default;

int DialogProgress::execute() {
    return 0;
}

void DialogProgress::print(const char* text) {
    if (!started_) {
        clearWithHeader();
        started_ = 1;
    }
    Dialog::print(text);
}
