// The directory screens' texts, defaults and the chaining of their followers.
#include "installcore/directory_screens.h"

#include <string>

#include "directory/config_tree_domains.h"
#include "foundation/ascii.h"
#include "foundation/install_info.h"
#include "foundation/ldap_url_text.h"
#include "foundation/library_memory.h"
#include "foundation/message_table.h"
#include "installcore/answer_keys.h"
#include "installcore/message_fill.h"
#include "installcore/screen_answers.h"
#include "installcore/setup_session.h"

// The screens form a chain: askLdapInfo, askInstallDN, askLdapUser, then askUserDirectoryInfo if
// the URL is unknown, then askUserDirectoryAdmin. Each next function names its follower with
// setAsNext before it returns 2. It returns 0 to stay on the screen and 3 when no further
// directory screen follows.
DialogInput askLdapInfo(nullptr, nullptr, nullptr, askLdapInfoSetup, askLdapInfoNext, nullptr, 1);
DialogInput askInstallDN(nullptr, nullptr, nullptr, askInstallDNSetup, askInstallDNNext, nullptr, 1);
// The fixed administrator name is only a starting default; setAdministratorTexts presets the one
// from the answers.
DialogInput askLdapUser(nullptr, nullptr, DEFAULT_ADMINUSER, askLdapUserSetup, askLdapUserNext, nullptr, 1);
DialogInput askUserDirectoryInfo(nullptr, nullptr, nullptr, askUserDirectoryInfoSetup, askUserDirectoryInfoNext,
                                 nullptr, 1);
DialogInput askUserDirectoryAdmin(nullptr, nullptr, DEFAULT_ADMINUSER, askUserDirectoryAdminSetup,
                                  askUserDirectoryAdminNext, nullptr, 1);

namespace {

/// A C-level helper's new text as a string (freed here); "" for NULL.
std::string taken(char* text) {
    // The text is copied before it is freed, and a null pointer must become "" because std::string
    // cannot be built from null.
    std::string result = text ? text : "";
    freeString(text);
    return result;
}

void setTexts(Dialog* dialog, const char* textKey, const char* promptKey) {
    dialog->setText(getMessage(textKey).data());
    dialog->setPrompt(getMessage(promptKey).data());
}

/// Stores the value unless it is empty, so an empty answer keeps the key as it was.
void storeAnswer(Dialog* dialog, const char* key, const char* value) {
    answersOf(dialog)->setValue(key, VRString(value));
}

/// The texts of an administrator screen (message keys prefix + "_text" and "_prompt"),
/// the answers' administrator as its default and the directory's URL below the text.
void setAdministratorTexts(Dialog* dialog, const std::string& prefix, const char* idKey, const std::string& url) {
    // The prefix "dialog_ldapuser" gives the message keys "dialog_ldapuser_text" and
    // "dialog_ldapuser_prompt".
    setTexts(dialog, (prefix + "_text").c_str(), (prefix + "_prompt").c_str());
    presetDefault(dialog, idKey);
    dialog->setText2(("    " + url).c_str());
}

struct AdministratorLogin {
    std::string admin;
    std::string url;
};

/// Stores the answered administrator as idKey, then asks its password and binds at the
/// answers' URL of urlKey; askPasswordAndBind's result.
int loginAdministrator(Dialog* dialog, const char* urlKey, const char* idKey, AdministratorLogin& login) {
    // The password is read into the same answer: keep the administrator first.
    login.admin = dialog->input();
    // The name is stored before the bind, so it stays in the answers as the next default even when
    // the login fails.
    storeAnswer(dialog, idKey, login.admin.c_str());
    const char* url = answersOf(dialog)->getValue(urlKey);
    // The URL is copied into login because the caller still needs it after the bind; a missing
    // answer becomes "".
    login.url = url ? url : "";
    return askPasswordAndBind(dialog, login.url.c_str(), login.admin.c_str());
}

}  // namespace

int askLdapInfoSetup(Dialog* dialog) {
    setTexts(dialog, "dialog_ldapinfo_text", "dialog_ldapinfo_prompt");
    std::string server = taken(serverUrl(answersOf(dialog)->getValue(CONFIG_LDAP_URL)));
    // If serverUrl yields no text, no default is set.
    if (!server.empty()) {
        dialog->setDefault(server.c_str());
    }
    return 0;
}

int askLdapInfoNext(Dialog* dialog) {
    InstallInfo* answers = answersOf(dialog);
    // Whatever base DN was typed, the configuration directory lies under the root suffix.
    std::string url = taken(rootSuffixUrl(dialog->input()));
    // When no root suffix URL can be formed, the typed text itself goes to the check, so that the
    // user gets a message about what was entered.
    if (url.empty()) {
        url = dialog->input();
    }
    // Going over an already answered screen with the same URL skips the check and keeps the stored
    // domain, which a new lookup could replace. The comparison ignores case.
    if (dialog->answered() == 1 && asciiEqualsIgnoreCase(dialog->input(), answers->getValue(CONFIG_LDAP_URL))) {
        return 2;
    }
    int result = checkLdapUrlAnswer(dialog, url.c_str(), CONFIG_LDAP_URL);
    // Only an accepted URL leads to the lookup of a domain. If none is found, the domain already
    // in the answers stays as the default of the next screen.
    if (result == 2) {
        std::string domain = taken(firstAdminDomain(url.c_str(), nullptr, nullptr));
        if (!domain.empty()) {
            answers->setValue(DS_ADMIN_DOMAIN, domain.c_str());
        }
        askInstallDN.setAsNext(dialog->owner());
        askLdapInfo.setAnswered(1);
    }
    return result;
}

int askInstallDNSetup(Dialog* dialog) {
    setTexts(dialog, "dialog_installdn_text", "dialog_installdn_prompt");
    presetDefault(dialog, DS_ADMIN_DOMAIN);
    return 0;
}

int askInstallDNNext(Dialog* dialog) {
    std::string domain = dialog->input();
    // An empty domain keeps the user on this screen without a message.
    if (domain.empty()) {
        return 0;
    }
    // The screen wants a plain domain name, not a DN: "example.com" passes, "ou=example.com,
    // o=Root" is turned away for its "=" and ",".
    if (domain.find_first_of("=,") != std::string::npos) {
        showAlert(getMessage("message_askinstalldnnext1").data());
        return 0;
    }
    InstallInfo* answers = answersOf(dialog);
    // The domain is tested against the configuration directory chosen on the previous screen and
    // is stored only after that, so a mistyped one does not replace the old answer.
    VRString message = sessionOf(dialog)->verifyConfigSubtree(answers->getValue(CONFIG_LDAP_URL), domain.c_str());
    if (message.data()) {
        showError(message.data());
        return 0;
    }
    answers->setValue(DS_ADMIN_DOMAIN, domain.c_str());
    askLdapUser.setAsNext(dialog->owner());
    return 2;
}

int askLdapUserSetup(Dialog* dialog) {
    // The converted URL is held in a local variable because its data() is used in the next
    // statement.
    VRString url = utf8Form(answersOf(dialog)->getValue(CONFIG_LDAP_URL));
    setAdministratorTexts(dialog, "dialog_ldapuser", TG_ADMIN_ID, taken(serverUrl(url.data())));
    return 0;
}

int askLdapUserNext(Dialog* dialog) {
    InstallInfo* answers = answersOf(dialog);
    AdministratorLogin login;
    int result = loginAdministrator(dialog, CONFIG_LDAP_URL, TG_ADMIN_ID, login);
    // The privilege check runs only after a successful bind and uses the password just typed,
    // together with the domain from askInstallDN.
    if (result == 2) {
        result = checkPrivilegeAnswer(dialog, login.url.c_str(), login.admin.c_str(), dialog->typed(),
                                      answers->getValue(DS_ADMIN_DOMAIN));
    }
    // Both 0 (a check failed and showed its message) and 1 (no password was read) go back
    // unchanged, before any password is stored.
    if (result != 2) {
        return result;
    }
    answers->setValue(TG_ADMIN_PWD, dialog->typed());
    dialog->setAnswered(1);
    // Without a SetupType answer the user directory is left alone: neither its defaults nor its
    // screens are set.
    if (!answers->getValue("SetupType")) {
        return 3;
    }
    // The user directory defaults to the configuration directory.
    answers->setValue(UG_LDAP_URL, login.url.c_str());
    storeAnswer(dialog, UG_ADMIN_ID, login.admin.c_str());
    // Translates that function's result: 1, a follower was set, becomes 2, and 0 becomes 3.
    return chooseUserDirectoryScreen(dialog) == 1 ? 2 : 3;
}

int askUserDirectoryInfoSetup(Dialog* dialog) {
    setTexts(dialog, "dialog_userdirectoryinfo_text", "dialog_userdirectoryinfo_prompt");
    presetDefault(dialog, UG_LDAP_URL);
    return 0;
}

int askUserDirectoryInfoNext(Dialog* dialog) {
    std::string url = dialog->input();
    int result = checkLdapUrlAnswer(dialog, url.c_str(), UG_LDAP_URL);
    if (result == 2) {
        // The follower is set only for an accepted URL; checkLdapUrlAnswer has stored it by then,
        // so the administrator screen can show it.
        askUserDirectoryAdmin.setAsNext(dialog->owner());
        dialog->setAnswered(1);
    }
    return result;
}

int askUserDirectoryAdminSetup(Dialog* dialog) {
    VRString url = utf8Form(answersOf(dialog)->getValue(UG_LDAP_URL));
    // A missing URL is passed as "", since a std::string parameter cannot take null.
    setAdministratorTexts(dialog, "dialog_userdirectoryadmin", UG_ADMIN_ID, url.data() ? url.data() : "");
    return 0;
}

int askUserDirectoryAdminNext(Dialog* dialog) {
    AdministratorLogin login;
    // Here the bind alone decides: unlike askLdapUserNext, no install privilege is checked for the
    // user directory.
    int result = loginAdministrator(dialog, UG_LDAP_URL, UG_ADMIN_ID, login);
    if (result != 2) {
        return result;
    }
    answersOf(dialog)->setValue(UG_ADMIN_PWD, dialog->typed());
    dialog->setAnswered(1);
    // This is the last screen of the chain, so success gives 3 and no follower is set.
    return 3;
}
