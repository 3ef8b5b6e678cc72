// The checks behind the directory screens: URL, password and bind, privilege, user directory.
#include <string>

#include "dialogs/dialog.h"
#include "foundation/ascii.h"
#include "foundation/install_info.h"
#include "foundation/library_memory.h"
#include "foundation/message_table.h"
#include "installcore/answer_keys.h"
#include "installcore/directory_screens.h"
#include "installcore/screen_answers.h"
#include "installcore/setup_session.h"

namespace {

constexpr char kSecureScheme[] = "ldaps";

/// 2 for no message; otherwise the message is shown as an error and the screen stays (0).
int resultOf(const VRString& message) {
    if (!message.data()) {
        return 2;
    }
    showError(message.data());
    return 0;
}

}  // namespace

int checkLdapUrlAnswer(Dialog* dialog, const char* url, const char* key) {
    const char* text = url ? url : "";
    // The secure scheme is turned down here, before the session checks the URL, and like any
    // refused URL it is not stored.
    if (asciiCaseCompareN(text, kSecureScheme, sizeof kSecureScheme - 1) == 0) {
        return resultOf(getMessage("message_verifyldapinfo1"));
    }
    // A refused URL is not stored: the answers keep the last usable one.
    int result = resultOf(sessionOf(dialog)->checkLdapUrl(text));
    if (result == 2) {
        answersOf(dialog)->setValue(key, text);
    }
    return result;
}

int askPasswordAndBind(Dialog* dialog, const char* url, const char* admin) {
    // An empty password is never sent to the bind: the prompt comes back until something is typed.
    // When readPassword gives 0 the loop ends with 1, which the screens hand on unchanged.
    do {
        Dialog::print("Password: ");
        if (dialog->readPassword() == 0) {
            return 1;
        }
    } while (!*dialog->typed());
    // The password stays in dialog->typed() after this call; the screens' next functions take it
    // from there to store it once their checks have passed.
    return resultOf(sessionOf(dialog)->checkLdapBind(url, admin, dialog->typed()));
}

int checkPrivilegeAnswer(Dialog* dialog, const char* url, const char* admin, const char* password,
                         const char* domain) {
    return resultOf(sessionOf(dialog)->verifyInstallPrivilege(url, admin, password, domain));
}

int chooseUserDirectoryScreen(Dialog* dialog) {
    SetupSession* session = sessionOf(dialog);
    // The return value tells whether a follower was set: 0 means that no user directory screen is
    // needed, 1 that one of the two screens below comes next.
    if (session->needsUserDirectory() == 0) {
        return 0;
    }
    InstallInfo* answers = answersOf(dialog);
    char* found = nullptr;
    VRString message = session->detectUserDirectory(
        answers->getValue(CONFIG_LDAP_URL), answers->getValue(TG_ADMIN_ID), answers->getValue(TG_ADMIN_PWD),
        answers->getValue(DS_ADMIN_DOMAIN), &found, nullptr, nullptr);
    // Without a detected directory its URL has to be asked first. With one, the URL is stored and
    // only the administrator is asked for.
    if (message.data() || !found) {
        askUserDirectoryInfo.setAsNext(dialog->owner());
    } else {
        answers->setValue(UG_LDAP_URL, found);
        askUserDirectoryAdmin.setAsNext(dialog->owner());
    }
    // The text from detectUserDirectory is owned here and is released only after setValue has used
    // it.
    freeString(found);
    return 1;
}
