/*
 * Shows a message through the base class, whichever key ends the wait.
 */
#include "dialogs/dialog_alert.h"

DialogAlert::DialogAlert() = default;

DialogAlert::DialogAlert(const char* text) : Dialog(text, nullptr, nullptr, nullptr, nullptr, nullptr) {}

int DialogAlert::execute() {
    showText();
    return 0;
}
