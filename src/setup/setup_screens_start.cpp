// The first screens: welcome, licence, servers or console, install type.
#include <cstdlib>
#include <string>

#include "dialogs/dialog_manager.h"
#include "foundation/host_queries.h"
#include "foundation/install_info.h"
#include "installcore/answer_keys.h"
#include "installcore/screen_answers.h"
#include "setup/installer_session.h"
#include "setup/setup_defaults.h"
#include "setup/setup_screens.h"

namespace {

const char* const kDomainWarning =
    "Warning: Installation cannot determine the Domain Name \n"
    "for this Host. Your Network Settings may not be correct, \n"
    "or your host may be on a DHCP network. If you are using \n"
    "TCP/IP your Domain Name must be filled in. \n\n";

/// 2 to go on, else the step result: the user may accept a host without a domain name.
int confirmMissingDomain(Installer* run) {
    VRString domain = domainName();
    // A domain that is NULL and one that is empty both count as missing, but only a package that
    // requires a domain leads to the question.
    if (!run->requireDomain() || (domain.data() && *domain.data())) {
        return 2;
    }
    // The default is "No", so going on without a domain name takes a deliberate yes.
    DialogYesNo confirmation(kDomainWarning, "No");
    int result = confirmation.execute();
    // A 0 from the dialog becomes 5, the result the welcome and licence screens give for a
    // refusal; other results pass through unchanged.
    return result == 0 ? 5 : result;
}

bool isInstallType(const std::string& answer) {
    return sameText(answer.c_str(), EXPRESS_TYPE) || sameText(answer.c_str(), TYPICAL_TYPE) ||
           sameText(answer.c_str(), CUSTOM_TYPE);
}

}  // namespace

int welcomeNext(Dialog* dialog) {
    std::string answer = dialog->input();
    int yes = answerIsYes(answer.c_str());
    // The licence screen is linked only on the first yes. After coming back, a second yes keeps
    // the path already built behind this screen.
    if (yes && !dialog->answered()) {
        dialog->setDefault(answer.c_str());
        askLicense.setAsNext(dialog->owner());
        dialog->setAnswered(1);
    }
    return yes ? 2 : 5;
}

int askLicenseSetup(Dialog* dialog) {
    setScreenTexts(dialog, "dialog_license_text", "dialog_license_prompt", 0, 0);
    Installer* run = installerOf(dialog);
    if (sameText(run->userDefaults.getValue("skipLicenseDialog"), "true") || configuresOnly(answersOf(dialog))) {
        // askLicenseNext also runs for a skipped screen and reads its answer, so the default has
        // to be one that it does not take as a refusal.
        dialog->setDefault("Yes");
        dialog->setSkip(1);
    }
    return 0;
}

int askLicenseNext(Dialog* dialog) {
    std::string answer = dialog->input();
    int no = answerIsNo(answer.c_str());
    // A refusal counts even on a screen accepted before. A repeated acceptance goes straight on,
    // without a second domain question or a new path.
    if (no || dialog->answered()) {
        return no ? 5 : 2;
    }
    Installer* run = installerOf(dialog);
    // Asked before anything is recorded: if the user declines, the screen stays unanswered and the
    // question returns on the next attempt.
    int confirmed = confirmMissingDomain(run);
    if (confirmed != 2) {
        return confirmed;
    }
    InstallInfo* answers = answersOf(dialog);
    // The package decides the next screen. With consoles only, the client root follows; with
    // consoles and servers, the user chooses and INSTALL_SERVERS is just the preset; without
    // consoles, the install type follows.
    if (run->hasConsoleComponent()) {
        if (run->onlyConsoleComponents()) {
            answers->setValue(INSTALL_WHICH, INSTALL_CLIENTS);
            askClientRoot.setAsNext(dialog->owner());
        } else {
            answers->setValue(INSTALL_WHICH, INSTALL_SERVERS);
            askClientOrServer.setAsNext(dialog->owner());
        }
    } else {
        askInstallType.setAsNext(dialog->owner());
        answers->setValue(INSTALL_WHICH, INSTALL_SERVERS);
    }
    dialog->setAnswered(1);
    dialog->setDefault(answer.c_str());
    return 2;
}

int askClientOrServerSetup(Dialog* dialog) {
    setScreenTexts(dialog, "dialog_clientorserver_text", "dialog_clientorserver_prompt", 1, 1);
    presetDefault(dialog, INSTALL_WHICH);
    return 0;
}

int askClientOrServerNext(Dialog* dialog) {
    std::string answer = dialog->input();
    bool servers = sameText(answer.c_str(), INSTALL_SERVERS);
    if (!servers && !sameText(answer.c_str(), INSTALL_CLIENTS)) {
        // An answer that is neither choice is asked again, now with the servers as the default.
        dialog->setDefault(INSTALL_SERVERS);
        return 0;
    }
    InstallInfo* answers = answersOf(dialog);
    // Compared before the new value is stored below; afterwards the two would always be equal and
    // a change would go unnoticed.
    bool unchanged = sameText(answer.c_str(), answers->getValue(INSTALL_WHICH));
    if (dialog->answered() && !unchanged) {
        // A changed choice forgets the path behind it.
        dialog->owner()->truncate();
    }
    // A first answer may equal the preset and so look unchanged, yet it still needs its next
    // screen; hence the test of answered().
    if (!dialog->answered() || !unchanged) {
        (servers ? static_cast<Dialog&>(askInstallType) : askClientRoot).setAsNext(dialog->owner());
        dialog->setAnswered(1);
    }
    dialog->setDefault(answer.c_str());
    answers->setValue(INSTALL_WHICH, answer.c_str());
    return 2;
}

int askInstallTypeSetup(Dialog* dialog) {
    setScreenTexts(dialog, "dialog_installtype_text", "dialog_installtype_prompt", 1, 1);
    presetDefault(dialog, INSTALL_TYPE);
    const char* packageMode = installerOf(dialog)->package()->get("Mode");
    // A package with a mode of its own other than "Allmodes" fixes the type, so the question is
    // skipped. A package without a mode still asks.
    if (packageMode && !sameText(packageMode, "Allmodes")) {
        dialog->setSkip(1);
    }
    return 0;
}

int askInstallTypeNext(Dialog* dialog) {
    std::string answer = dialog->input();
    if (!isInstallType(answer)) {
        dialog->setDefault(TYPICAL_TYPE);
        // Showing a skipped screen again could not get a better answer, so only a visible one
        // returns 0.
        if (!dialog->skip()) {
            return 0;
        }
        // A preset that names no type on a screen nobody sees: the typical install.
        answer = TYPICAL_TYPE;
    }
    InstallInfo* answers = answersOf(dialog);
    // A first answer links the server root screen, and a changed type drops the old path first.
    // The same type again, say typical after typical, leaves the later screens alone.
    if (!dialog->answered()) {
        askServerRoot.setAsNext(dialog->owner());
    } else if (!sameText(answers->getValue(INSTALL_TYPE), answer.c_str())) {
        dialog->owner()->truncate();
        askServerRoot.setAsNext(dialog->owner());
    }
    dialog->setAnswered(1);
    Installer* run = installerOf(dialog);
    // The answer is one of the three type constants by now, so atoi gets a known text. Session,
    // wizard and answers each hold the type and must agree: askSelectionNext reads the wizard's
    // copy.
    run->installType = atoi(answer.c_str());
    dialog->owner()->setInstallType(run->installType);
    answers->setValue(INSTALL_TYPE, answer.c_str());
    // An Express run starts from the package's default selection, since it asks for no
    // sub-components later.
    if (run->installType == 1) {
        run->package()->selectDefaults();
    }
    return 2;
}
