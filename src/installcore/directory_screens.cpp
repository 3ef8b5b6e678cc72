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

DialogInput askLdapInfo(nullptr, nullptr, nullptr, askLdapInfoSetup, askLdapInfoNext, nullptr, 1);
DialogInput askInstallDN(nullptr, nullptr, nullptr, askInstallDNSetup, askInstallDNNext, nullptr, 1);
DialogInput askLdapUser(nullptr, nullptr, DEFAULT_ADMINUSER, askLdapUserSetup, askLdapUserNext, nullptr, 1);
DialogInput askUserDirectoryInfo(nullptr, nullptr, nullptr, askUserDirectoryInfoSetup, askUserDirectoryInfoNext,
                                 nullptr, 1);
DialogInput askUserDirectoryAdmin(nullptr, nullptr, DEFAULT_ADMINUSER, askUserDirectoryAdminSetup,
                                  askUserDirectoryAdminNext, nullptr, 1);

namespace {

/// A C-level helper's new text as a string (freed here); "" for NULL.
std::string taken(char* text) {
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

}  // namespace

int askLdapInfoSetup(Dialog* dialog) {
    setTexts(dialog, "dialog_ldapinfo_text", "dialog_ldapinfo_prompt");
    std::string server = taken(serverUrl(answersOf(dialog)->getValue(CONFIG_LDAP_URL)));
    if (!server.empty()) {
        dialog->setDefault(server.c_str());
    }
    return 0;
}

int askLdapInfoNext(Dialog* dialog) {
    InstallInfo* answers = answersOf(dialog);
    // Whatever base DN was typed, the configuration directory lies under the root suffix.
    std::string url = taken(rootSuffixUrl(dialog->input()));
    if (url.empty()) {
        url = dialog->input();
    }
    if (dialog->answered() == 1 && asciiEqualsIgnoreCase(dialog->input(), answers->getValue(CONFIG_LDAP_URL))) {
        return 2;
    }
    int result = checkLdapUrlAnswer(dialog, url.c_str(), CONFIG_LDAP_URL);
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
    if (domain.empty()) {
        return 0;
    }
    if (domain.find_first_of("=,") != std::string::npos) {
        showAlert(getMessage("message_askinstalldnnext1").data());
        return 0;
    }
    InstallInfo* answers = answersOf(dialog);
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
    setTexts(dialog, "dialog_ldapuser_text", "dialog_ldapuser_prompt");
    presetDefault(dialog, TG_ADMIN_ID);
    VRString url = utf8Form(answersOf(dialog)->getValue(CONFIG_LDAP_URL));
    dialog->setText2(("    " + taken(serverUrl(url.data()))).c_str());
    return 0;
}

int askLdapUserNext(Dialog* dialog) {
    InstallInfo* answers = answersOf(dialog);
    // The password is read into the same answer: keep the administrator first.
    std::string admin = dialog->input();
    storeAnswer(dialog, TG_ADMIN_ID, admin.c_str());
    std::string url = answers->getValue(CONFIG_LDAP_URL) ? answers->getValue(CONFIG_LDAP_URL) : "";
    int result = askPasswordAndBind(dialog, url.c_str(), admin.c_str());
    if (result == 2) {
        result = checkPrivilegeAnswer(dialog, url.c_str(), admin.c_str(), dialog->typed(),
                                      answers->getValue(DS_ADMIN_DOMAIN));
    }
    if (result != 2) {
        return result;
    }
    answers->setValue(TG_ADMIN_PWD, dialog->typed());
    dialog->setAnswered(1);
    if (!answers->getValue("SetupType")) {
        return 3;
    }
    // The user directory defaults to the configuration directory.
    answers->setValue(UG_LDAP_URL, url.c_str());
    storeAnswer(dialog, UG_ADMIN_ID, admin.c_str());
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
        askUserDirectoryAdmin.setAsNext(dialog->owner());
        dialog->setAnswered(1);
    }
    return result;
}

int askUserDirectoryAdminSetup(Dialog* dialog) {
    setTexts(dialog, "dialog_userdirectoryadmin_text", "dialog_userdirectoryadmin_prompt");
    presetDefault(dialog, UG_ADMIN_ID);
    VRString url = utf8Form(answersOf(dialog)->getValue(UG_LDAP_URL));
    dialog->setText2((std::string("    ") + (url.data() ? url.data() : "")).c_str());
    return 0;
}

int askUserDirectoryAdminNext(Dialog* dialog) {
    InstallInfo* answers = answersOf(dialog);
    std::string admin = dialog->input();
    storeAnswer(dialog, UG_ADMIN_ID, admin.c_str());
    std::string url = answers->getValue(UG_LDAP_URL) ? answers->getValue(UG_LDAP_URL) : "";
    int result = askPasswordAndBind(dialog, url.c_str(), admin.c_str());
    if (result != 2) {
        return result;
    }
    answers->setValue(UG_ADMIN_PWD, dialog->typed());
    dialog->setAnswered(1);
    return 3;
}
