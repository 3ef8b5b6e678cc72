/*
 * Checks a user's credentials by opening an LDAP session and returning the status its constructor
 * leaves. The session is local and ends with the call.
 */
#include "directory/ldap_session.h"

int verifyLdapUserWithDefaults(const char* url, const char* user, const char* password,
                               const char* defaultBindDN, const char* defaultPassword) {
    LdapStatus status;
    LdapSession session(&status, url, user, password, defaultBindDN, defaultPassword);
    return status.code;
}

// Passes no default bind DN or password.
int verifyLdapUser(const char* url, const char* user, const char* password) {
    return verifyLdapUserWithDefaults(url, user, password, nullptr, nullptr);
}
