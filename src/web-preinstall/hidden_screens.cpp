/*
 * Defines three dialogs, each pairing a setup callback that prepares the default with a next
 * callback that judges the input. They share the answers reached through screenAnswers, and order
 * matters: the URL screen stores UgLdapUrl, which the bind screen then displays and binds against.
 * The next callbacks return 2 for an accepted answer and 0 after showing an error. The two check
 * functions do the LDAP work and turn its status codes into text, an empty string meaning success.
 */
#include "web-preinstall/hidden_screens.h"

#include "directory/ldap_session.h"
#include "directory/ldap_status.h"
#include "web-preinstall/screen_support.h"

namespace {

const char* const DEFAULT_BIND_DN = "uid=admin,ou=Administrators, ou=TopologyManagement,o=VelmoraRoot";

// Judges one character, ignoring case: "yes" gives 2, "Nope" gives 3 and "quit" gives 0.
int judgeYesNo(char answer) {
    if (answer == 'N' || answer == 'n') {
        return 3;
    }
    if (answer == 'Y' || answer == 'y') {
        return 2;
    }
    return 0;
}

int askUgLdapSetup(Dialog* screen) {
    setScreenDefault(screen, "UgLdapUse");
    return 0;
}

int askUgLdapNext(Dialog* screen) {
    // Without a typed answer, input() is the default.
    int result = parseYesNo(screen->typed(), screen->input());
    // Results 3 and 0 both store "No", so only the returned result tells a refusal from an answer
    // that was neither.
    screenAnswers(screen)->setValue("UgLdapUse", result == 2 ? "Yes" : "No");
    return result;
}

int askUgLdapInfoSetup(Dialog* screen) {
    setScreenDefault(screen, "UgLdapUrl");
    return 0;
}

int askUgLdapInfoNext(Dialog* screen) {
    std::string url = screen->input();
    if (url.empty()) {
        return 0;
    }
    // Stored before the check, so a rejected URL stays in the answers under the key
    // askUgLdapInfoSetup names for its default.
    screenAnswers(screen)->setValue("UgLdapUrl", url.c_str());
    std::string reason = checkUgLdapUrl(url.c_str());
    if (!reason.empty()) {
        showError(("ERROR: " + reason).c_str());
        return 0;
    }
    return 2;
}

int askUgLdapUserSetup(Dialog* screen) {
    const char* url = screenAnswers(screen)->getValue("UgLdapUrl");
    screen->setText2(formatMessage("    %s", url ? url : "").c_str());
    setScreenDefault(screen, "UgLdapName");
    return 0;
}

int askUgLdapUserNext(Dialog* screen) {
    InstallInfo* answers = screenAnswers(screen);
    std::string name = screen->input();
    // The name is kept even when the bind fails, while the password is stored only after a bind
    // that succeeded.
    answers->setValue("UgLdapName", name.c_str());
    std::string password;
    if (!readNonEmptyPassword(screen, "Password: ", password)) {
        return 1;
    }
    std::string reason = checkUgLdapBind(answers->getValue("UgLdapUrl"), name.c_str(), password.c_str());
    if (reason.empty()) {
        answers->setValue("UgLdapPassword", password.c_str());
    }
    // Wiped after success and failure alike, before any message is shown, which is why the reason
    // is tested a second time below.
    wipeText(password);
    if (!reason.empty()) {
        showError(("ERROR: " + reason).c_str());
        return 0;
    }
    return 2;
}

}  // namespace

int parseYesNo(const char* typed, const char* defaultText) {
    // A typed "y" gives 2 whatever the default is, and a bare newline with the default "No" gives
    // 3. A typed "x" gives 0 and does not fall back to the default.
    if (typed && typed[0] && typed[0] != '\n') {
        return judgeYesNo(typed[0]);
    }
    if (!defaultText || !defaultText[0]) {
        return 3;
    }
    return judgeYesNo(defaultText[0]);
}

std::string checkUgLdapUrl(const char* url) {
    // Name and password are null because this step has only the URL to test.
    switch (int code = verifyLdapUser(url, nullptr, nullptr)) {
    case 0:
        return std::string();
    case 145:
        return formatMessage("The URL \"%s\" is not of valid format.\n", url);
    case 150:
        return formatMessage("setup cannot verify the base suffix as specified in\n            \"%s\".\n"
                             "       Please check the base suffix and re-enter the URL.\n",
                             url);
    case 151:
        return formatMessage("Cannot connect to URL \"%s\".\n       The server may have been down. Please fix the "
                             "problem\n       before proceeding with installation.\n",
                             url);
    default:
        return formatMessage("Cannot use the URL \"%s\" (%s).\n", url, ldapErrorText(code));
    }
}

std::string checkUgLdapBind(const char* url, const char* name, const char* password) {
    // The constructor reports its outcome through status, which is declared first so that it
    // outlives the session holding its address.
    LdapStatus status;
    LdapSession session(&status, url, name, password, nullptr, nullptr);
    switch (status.code) {
    case 0:
        return std::string();
    case 144:
        return "Invalid input.\n";
    case 145:
        return formatMessage("Invalid URL \"%s\".\n", url ? url : "");
    case 146:
        return "Insufficient authorization.\n";
    case 147:
        return "Invalid user and/or password.\n";
    case 151:
        return "Cannot connect to LDAP server.\n       The server may have been down. Please fix the problem\n"
               "       before proceeding with installation.\n";
    default:
        return "Authentication failed. Either you have entered\n       an invalid user ID or password, or the "
               "directory server\n       is having some problem. Please check and re-enter.\n";
    }
}

// Unless the setup callback replaces it, the default "No" makes an empty answer come out as 3.
DialogInput askUgLdap("An LDAP Directory Server can be used to administer users and groups.\n",
                      "Do you want to register this with an existing Directory Server", "No", askUgLdapSetup,
                      askUgLdapNext, nullptr, 0);

DialogInput askUgLdapInfo(
    "Enter the URL of an existing LDAP Directory Server that manages users\n"
    "and groups, in the form ldap://host:port/base DN\n",
    "URL of directory server", nullptr, askUgLdapInfoSetup, askUgLdapInfoNext, nullptr, 0);

DialogInput askUgLdapUser(
    "Enter the fully qualifed bind DN of user or Administrator\n"
    "who can access the directory server that manages user/group.\n",
    "Bind DN", DEFAULT_BIND_DN, askUgLdapUserSetup, askUgLdapUserNext, nullptr, 0);
