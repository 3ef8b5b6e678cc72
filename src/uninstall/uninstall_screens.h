// The screen that offers a local uninstallation when the configuration directory cannot be used.
#pragma once

#include "dialogs/dialog_yes_no.h"

/// "Would you like to continue with local uninstallation?" (default "No"): yes removes
/// without the configuration directory, no leads to askLdapInfo for another URL.
extern DialogYesNo askLocalUninst;

/// Fills the texts with the configured URL; 0.
int askLocalUninstSetup(Dialog* dialog);
/// 2; chains askLdapInfo after a no.
int askLocalUninstNext(Dialog* dialog);
