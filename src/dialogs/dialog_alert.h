// DialogAlert: a message shown until a key is pressed.
#pragma once

#include "dialogs/dialog.h"

class DialogAlert : public Dialog {
public:
    DialogAlert();
    explicit DialogAlert(const char* text);

    /// Shows the texts, waits for one key; 0, so a step passing it on is shown again.
    int execute() override;
};
