// setup's own screens of an interactive run, their callbacks and the helpers they share.
#pragma once

#include "dialogs/dialog_input.h"
#include "dialogs/dialog_yes_no.h"

class Installer;
class InstallInfo;

extern DialogYesNo welcome;
extern DialogYesNo askLicense;
extern DialogYesNo finishSelection;
extern DialogInput askClientOrServer;
extern DialogInput askInstallType;
extern DialogInput askServerRoot;
extern DialogInput askClientRoot;
extern DialogInput askHostname;
extern DialogInput askKVUser;
extern DialogYesNo removeInstallInfo;

int welcomeNext(Dialog* dialog);
int askLicenseSetup(Dialog* dialog);
int askLicenseNext(Dialog* dialog);
int finishSelectionSetup(Dialog* dialog);
int finishSelectionNext(Dialog* dialog);
int askClientOrServerSetup(Dialog* dialog);
int askClientOrServerNext(Dialog* dialog);
int askInstallTypeSetup(Dialog* dialog);
int askInstallTypeNext(Dialog* dialog);
int askServerRootSetup(Dialog* dialog);
int askClientRootSetup(Dialog* dialog);
int askServerRootNext(Dialog* dialog);
int askSelectionNext(Dialog* dialog);
int askHostNameSetup(Dialog* dialog);
int askHostNameNext(Dialog* dialog);
int askKVUserSetup(Dialog* dialog);
int askKVUserNext(Dialog* dialog);
int removeInstallInfoSetup(Dialog* dialog);
int removeInstallInfoNext(Dialog* dialog);
/// Applies the answer of a selection screen and checks it: 2 accepted, 0 shown again.
int applySelection(Dialog* dialog, int express);

/// The session of the screen's wizard.
Installer* installerOf(Dialog* dialog);
/// 1 when the answers hold "QenzUmbrix" "true": the configuration texts are shown.
int configuresOnly(InstallInfo* answers);
/// The text and prompt from the message table; with the variant, a "qenz_" key replaces
/// its plain twin when the variant's flag is set.
void setScreenTexts(Dialog* dialog, const char* textKey, const char* promptKey, int qenzText, int qenzPrompt);
/// NULL-safe comparison without regard to case.
bool sameText(const char* a, const char* b);
/// Keeps a screen made during the run for the rest of the program.
Dialog* keepScreen(Dialog* dialog);
