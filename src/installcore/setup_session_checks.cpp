// The session's checks of a directory URL and of a bind, as messages for the screens and the log.
#include "installcore/setup_session.h"

#include "directory/ldap_session.h"
#include "directory/ldap_status.h"
#include "foundation/message_table.h"
#include "installcore/message_fill.h"

namespace {

// Maps a status of verifyLdapUser to a format whose one %s takes the URL; null means that the URL
// can be used. The default text stops after a colon and a space because checkLdapUrl appends the
// LDAP error text to it.
const char* urlCheckFormat(int status) {
    switch (status) {
    case 0:
        return nullptr;
    case DIRECTORY_BAD_URL:
        return "The URL \"%s\" is not of valid format.\n";
    case DIRECTORY_CANNOT_VERIFY:
        return "setup cannot verify the base suffix as specified in\n"
               "            \"%s\".\n"
               "       Please check the base suffix and re-enter the URL.\n";
    case DIRECTORY_CANNOT_CONNECT:
        return "Cannot connect to URL \"%s\".\n"
               "       The server may have been down. Please fix the problem\n"
               "       before proceeding with installation.\n";
    default:
        return "The URL \"%s\" cannot be used: ";
    }
}

// Maps a bind status to the key of its message, null for success. The numbers in the keys do not
// follow the order of the cases: a missing object has 5 and a failed connection 4.
const char* bindMessageKey(int status) {
    switch (status) {
    case 0:
        return nullptr;
    case DIRECTORY_BAD_ARGUMENT:
        return "message_verifyldapuser1";
    case DIRECTORY_BAD_URL:
        return "message_verifyldapuser2";
    case DIRECTORY_NOT_AUTHORIZED:
        return "message_verifyldapuser3";
    case DIRECTORY_NO_SUCH_OBJECT:
        return "message_verifyldapuser5";
    case DIRECTORY_CANNOT_CONNECT:
        return "message_verifyldapuser4";
    default:
        return "message_verifyldapuser6";
    }
}

}  // namespace

VRString SetupSession::checkLdapUrl(const char* url) {
    int status = verifyLdapUser(url, defaultBindDN.data(), defaultBindPassword.data());
    const char* format = urlCheckFormat(status);
    if (!format) {
        return VRString();
    }
    VRString message = fillMessage(format, utf8Form(url).data());
    // These three formats are complete messages. Any other failure still lacks its cause, which is
    // added below together with the closing full stop.
    if (status == DIRECTORY_BAD_URL || status == DIRECTORY_CANNOT_VERIFY || status == DIRECTORY_CANNOT_CONNECT) {
        return message;
    }
    return message + ldapErrorText(status) + ".\n";
}

VRString SetupSession::checkLdapBind(const char* url, const char* user, const char* password) {
    LdapStatus status;
    {
        // Only the outcome left in status is wanted, so the inner block ends the session before
        // the message is chosen.
        LdapSession session(&status, url, user, password, defaultBindDN.data(), defaultBindPassword.data());
    }
    const char* key = bindMessageKey(status.code);
    if (!key) {
        return VRString();
    }
    // Only the invalid-URL text takes a value; the others are shown as they are.
    VRString text = getMessage(key);
    return status.code == DIRECTORY_BAD_URL ? fillMessage(text.data(), utf8Form(url).data()) : text;
}
