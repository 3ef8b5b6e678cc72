/*
 * Offers to carry on without the configuration directory: the setup callback writes the configured
 * URL into the screen's text, and the next callback turns the answer into what follows in the
 * wizard.
 */
#include "uninstall/uninstall_screens.h"

#include <string>

#include "dialogs/dialog_manager.h"
#include "installcore/answer_keys.h"
#include "installcore/directory_screens.h"
#include "installcore/screen_answers.h"

DialogYesNo askLocalUninst(nullptr, "Would you like to continue with local uninstallation?", "No",
                           askLocalUninstSetup, askLocalUninstNext, nullptr);

int askLocalUninstSetup(Dialog* dialog) {
    const char* url = dialog->owner()->installInfo()->getValue(CONFIG_LDAP_URL);
    // A missing URL becomes empty text, because a null pointer must not be added to a std::string.
    std::string text = std::string("The Orvane Directory Server at\n") + "     " + (url ? url : "") + "\n" +
                       "is down, unreachable, or the configured LDAP URL is not valid.";
    dialog->setText(text.c_str());
    dialog->setText2(
        "It is recommended that you fix the problem with the registry\n"
        "then perform uninstallation again. To quit uninstallation, type\n"
        "CTRL-C.\n\n"
        "Alternatively, you can enter the correct URL or proceed with local\n"
        "uninstallation of the selected servers.\n");
    return 0;
}

int askLocalUninstNext(Dialog* dialog) {
    DialogManager* wizard = dialog->owner();
    // Comes before setAsNext, so that the askLdapInfo chained after a no is not itself cut off.
    wizard->truncate();
    if (answerIsNo(dialog->input())) {
        askLdapInfo.setAsNext(wizard);
    }
    return 2;
}
