/*
 * Composes the tree's DNs by putting one RDN in front of a parent DN, and takes DNs apart through
 * the LDAP library's parser. The host and preferences DNs start from configDomainDn, so they
 * accept the domain as a name or as a full DN.
 */
#include "directory/config_tree_dns.h"

#include <cstring>

#include "directory/directory_constants.h"
#include "directory/ldap_dn.h"
#include "directory/ldap_handles.h"

std::string configDomainDn(const char* domain) {
    // Either character marks the text as a DN already, so a plain name that contains a comma has
    // to be passed as an escaped DN.
    if (std::strpbrk(domain, "=,") != nullptr) {
        return domain;
    }
    return joinDn({makeRdn("ou", domain), DEFAULT_ROOT_DN});
}

std::string globalPreferencesDn(const char* domain) {
    return joinDn({DEFAULT_GLOBAL_PREFS_RDN, configDomainDn(domain)});
}

std::string userDirectoryInfoDn(const char* domain) {
    return joinDn({DEFAULT_USER_DIRINFO_RDN, globalPreferencesDn(domain)});
}

std::string hostDn(const char* host, const char* domain) {
    return childDn(host, configDomainDn(domain));
}

std::string childDn(const char* cn, const std::string& parentDn) {
    return joinDn({makeRdn("cn", cn), parentDn});
}

std::optional<std::string> normalizedDn(const char* dn) {
    char* normalized = nullptr;
    if (dn == nullptr || ldap_dn_normalize(dn, LDAP_DN_FORMAT_LDAPV3, &normalized, LDAP_DN_FORMAT_LDAPV3) != 0) {
        return std::nullopt;
    }
    LdapText owner(normalized);
    return std::string(normalized ? normalized : "");
}

std::optional<std::string> parentDn(const char* dn) {
    std::optional<std::vector<std::string>> rdns = splitDn(dn);
    if (!rdns || rdns->size() < 2) {
        return std::nullopt;
    }
    // Dropping the first RDN leaves the parent: cn=a, ou=b, o=c becomes ou=b, o=c.
    rdns->erase(rdns->begin());
    return joinDn(*rdns);
}
