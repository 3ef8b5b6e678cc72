// setup's screen objects, in the order of the run, and what their callbacks share.
#include "setup/setup_screens.h"

#include <memory>
#include <string>
#include <vector>

#include "foundation/ascii.h"
#include "foundation/host_queries.h"
#include "foundation/install_info.h"
#include "foundation/message_table.h"
#include "installcore/directory_screens.h"
#include "installcore/screen_answers.h"
#include "setup/installer_session.h"
#include "setup/setup_defaults.h"

// These objects are constructed before main, when no message table is filled yet. Their texts are
// therefore null here and are set by the setup callbacks when needed.
DialogYesNo welcome(nullptr, nullptr, "Yes", welcomeSetup, welcomeNext, nullptr);
DialogYesNo askLicense(nullptr, nullptr, "No", askLicenseSetup, askLicenseNext, nullptr);
DialogYesNo finishSelection(nullptr, "Hit Enter key to go back", "No", finishSelectionSetup, finishSelectionNext,
                            nullptr);
DialogInput askClientOrServer(nullptr, nullptr, INSTALL_SERVERS, askClientOrServerSetup, askClientOrServerNext,
                              nullptr, 0);
DialogInput askInstallType(nullptr, nullptr, DEFAULT_INSTALL_TYPE, askInstallTypeSetup, askInstallTypeNext, nullptr,
                           0);
DialogInput askServerRoot(nullptr, nullptr, DEFAULT_SROOT, askServerRootSetup, askServerRootNext, nullptr, 0);
// Shares its next callback with askServerRoot, so a change to askServerRootNext affects both
// screens.
DialogInput askClientRoot(nullptr, nullptr, DEFAULT_CLIENTROOT, askClientRootSetup, askServerRootNext, nullptr, 0);
// Has no default here; runWizard() supplies the host name just before the start.
DialogInput askHostname(nullptr, nullptr, nullptr, askHostNameSetup, askHostNameNext, nullptr, 0);
DialogInput askKVUser(nullptr, nullptr, DEFAULT_KVUSER, askKVUserSetup, askKVUserNext, nullptr, 0);
DialogYesNo removeInstallInfo(nullptr, nullptr, "Yes", removeInstallInfoSetup, removeInstallInfoNext, nullptr);

Installer* installerOf(Dialog* dialog) {
    // The cast is unchecked: it holds only for dialogs whose session is an Installer.
    return static_cast<Installer*>(sessionOf(dialog));
}

int configuresOnly(InstallInfo* answers) {
    return answers && sameText(answers->getValue("QenzUmbrix"), "true") ? 1 : 0;
}

void setScreenTexts(Dialog* dialog, const char* textKey, const char* promptKey, int qenzText, int qenzPrompt) {
    int variant = configuresOnly(answersOf(dialog));
    // Text and prompt switch separately. In the configuring variant, qenzText 1 turns
    // "dialog_x_text" into "qenz_dialog_x_text", while qenzPrompt 0 keeps the common prompt.
    std::string text = std::string(variant && qenzText ? "qenz_" : "") + textKey;
    std::string prompt = std::string(variant && qenzPrompt ? "qenz_" : "") + promptKey;
    dialog->setText(getMessage(text.c_str()).data());
    dialog->setPrompt(getMessage(prompt.c_str()).data());
}

bool sameText(const char* a, const char* b) {
    // A null matches nothing, not even another null, so a missing answer counts as different.
    return a && b && asciiEqualsIgnoreCase(a, b);
}

Dialog* keepScreen(Dialog* dialog) {
    // Owns the dialogs until the program exits, so the returned pointer stays valid as the vector
    // grows. Pass each dialog made with new just once; a second time would delete it twice.
    static std::vector<std::unique_ptr<Dialog>> made;
    made.emplace_back(dialog);
    return dialog;
}

int removeInstallInfoSetup(Dialog* dialog) {
    setScreenTexts(dialog, "dialog_removeinstallinfo_text", "dialog_removeinstallinfo_prompt", 0, 0);
    return 0;
}

int removeInstallInfoNext(Dialog* dialog) {
    return answerIsYes(dialog->typed()) ? 2 : 5;
}

int Installer::runWizard() {
    askHostname.setDefault(fullHostName().data());
    // Makes welcome the first screen; it has to be linked before start() runs the chain.
    welcome.setAsNext(wizard.get());
    return wizard->start();
}
