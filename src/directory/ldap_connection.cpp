/*
 * Opens libldap handles that carry protocol version 3 and the time limits kept in one file-wide
 * variable, so changed limits reach later connections and leave open ones as they are.
 */
#include "directory/ldap_connection.h"

namespace {

LdapTimeLimits currentLimits = DEFAULT_LDAP_TIME_LIMITS;

}  // namespace

LdapTimeLimits setLdapTimeLimits(LdapTimeLimits limits) {
    LdapTimeLimits previous = currentLimits;
    currentLimits = limits;
    return previous;
}

LdapHandle openLdapConnection(const std::string& uris) {
    LDAP* ld = nullptr;
    if (ldap_initialize(&ld, uris.c_str()) != LDAP_SUCCESS || ld == nullptr) {
        return LdapHandle();
    }
    // The handle owns ld from here on, so a refused option releases it on the way out.
    LdapHandle handle(ld);
    int version = LDAP_VERSION3;
    timeval connect{currentLimits.connectSeconds, 0};
    timeval operation{currentLimits.operationSeconds, 0};
    if (ldap_set_option(ld, LDAP_OPT_PROTOCOL_VERSION, &version) != LDAP_OPT_SUCCESS ||
        ldap_set_option(ld, LDAP_OPT_NETWORK_TIMEOUT, &connect) != LDAP_OPT_SUCCESS ||
        ldap_set_option(ld, LDAP_OPT_TIMEOUT, &operation) != LDAP_OPT_SUCCESS) {
        return LdapHandle();
    }
    return handle;
}
