/*
 * Finds, checks and prepares administration domains, reporting each outcome as a code with 0 for
 * success. The checks build on one another: the root suffix is read first, so that its absence can
 * be told from that of a domain. ensureAdminDomain then locates the domain, probes it for write
 * access and only after that writes the Global Preferences. firstAdminDomain and
 * createSessionAndCheckDomain open a session of their own, while the other functions work on the
 * caller's.
 */
#include "directory/config_tree_domains.h"

#include <string>
#include <utility>
#include <vector>

#include "directory/config_tree_acis.h"
#include "directory/config_tree_dns.h"
#include "directory/ldap_dn.h"
#include "directory/ldap_entry.h"
#include "directory/ldap_session.h"
#include "foundation/library_memory.h"

namespace {

const char* const kAdminDomainFilter = "(objectclass=vrAdminDomain)";
const char* const kGlobalPrefsDescription = "Default branch for Orvane Server Products Global Preferences";
const char* const kProbeRdn = "cn=Delete Me";

}  // namespace

int checkRootSuffix(LdapSession* session) {
    if (session == nullptr) {
        return DIRECTORY_BAD_ARGUMENT;
    }
    LdapEntry root(session);
    int code = root.retrieve(DEFAULT_ROOT_DN).code;
    return code == DIRECTORY_NOT_FOUND ? DIRECTORY_NO_ROOT_SUFFIX : code;
}

int checkAdminDomain(LdapSession* session, const char* domain) {
    // This call also rejects a NULL session, so none reaches the LdapEntry below. A root suffix
    // failure takes precedence over a missing domain argument.
    int code = checkRootSuffix(session);
    if (code != 0) {
        return code;
    }
    if (domain == nullptr) {
        return DIRECTORY_BAD_ARGUMENT;
    }
    LdapEntry entry(session);
    return entry.retrieve(configDomainDn(domain).c_str()).code;
}

int ensureAdminDomain(LdapSession* session, const char* domain) {
    int code = checkRootSuffix(session);
    if (code != 0) {
        return code;
    }
    LdapEntry found(session);
    // A given domain is read directly by its DN; without one, the whole tree below the root suffix
    // is searched for the container.
    code = domain != nullptr ? found.retrieve(configDomainDn(domain).c_str()).code
                             : found.search(DEFAULT_KV_CONTAINER_FILTER, LDAP_SCOPE_SUBTREE, DEFAULT_ROOT_DN).code;
    // Unlike the root suffix check, this step folds every failure into one code, whatever the read
    // or search returned.
    if (code != 0) {
        return DIRECTORY_NO_ADMIN_DOMAIN;
    }
    std::string dn = found.dn();
    // The probe comes before the real write, so a user without the right to add entries gets that
    // code before the preferences are touched.
    code = testWriteAccess(session, dn.c_str());
    if (code != 0) {
        return code;
    }
    // The DN found contains "=", so configDomainDn passes it through unchanged instead of wrapping
    // it in another ou.
    return ensureGlobalPreferences(session, dn.c_str());
}

int ensureGlobalPreferences(LdapSession* session, const char* domain) {
    if (session == nullptr || domain == nullptr) {
        return DIRECTORY_BAD_ARGUMENT;
    }
    std::string dn = globalPreferencesDn(domain);
    LdapEntry preferences(session);
    // Any failed read counts as absence, not just "not found"; the add that follows then supplies
    // the code for the caller.
    bool exists = preferences.retrieve(dn.c_str()).code == 0;
    if (!exists) {
        preferences.setValue("objectclass", DEFAULT_GLOBAL_PREFS_OBJECT);
        preferences.setValue("ou", DEFAULT_GLOBAL_PREFS);
    }
    // The order matters: setValue discards the aci values read from the entry, then addValue puts
    // the second ACI beside the first. Setting last would lose the anonymous-read ACI.
    preferences.setValue("aci", DEFAULT_GLOBAL_PREFS_ACI);
    preferences.addValue("aci", DEFAULT_GLOBAL_PREFS_BIND_ACI);
    preferences.setValue("description", kGlobalPrefsDescription);
    return (exists ? preferences.replace(dn.c_str()) : preferences.add(dn.c_str())).code;
}

// A probe left behind by an interrupted run proves nothing about this user: it is
// removed and the add tried again.
int testWriteAccess(LdapSession* session, const char* dn) {
    if (session == nullptr || dn == nullptr) {
        return DIRECTORY_BAD_ARGUMENT;
    }
    std::string probeDn = joinDn({kProbeRdn, dn});
    LdapEntry probe(session);
    probe.addValue("objectclass", "top");
    probe.addValue("objectclass", "vrResourceRef");
    probe.addValue("cn", "Delete Me");
    int code = probe.add(probeDn.c_str()).code;
    if (code == LDAP_ALREADY_EXISTS) {
        probe.remove(probeDn.c_str());
        code = probe.add(probeDn.c_str()).code;
    }
    if (code == 0) {
        probe.remove(probeDn.c_str());
    }
    return code;
}

char* firstAdminDomain(const char* url, const char* user, const char* password) {
    if (url == nullptr) {
        return nullptr;
    }
    LdapStatus status;
    LdapSession session(&status, url, user, password, nullptr, nullptr);
    // The constructor reports failure through the status, so it must be checked before the session
    // is used.
    if (status.code != 0) {
        return nullptr;
    }
    LdapEntry domain(&session);
    if (domain.search(kAdminDomainFilter, LDAP_SCOPE_ONELEVEL, DEFAULT_ROOT_DN).code != 0) {
        return nullptr;
    }
    std::vector<std::pair<std::string, std::string>> values = firstRdnValues(domain.dn());
    // Takes the value of the first pair in the leading RDN, so a domain at ou=example, o=root
    // gives "example". The text is copied because the entry and the vector end with this function.
    return values.empty() ? nullptr : copyText(values.front().second);
}

int createSessionAndCheckDomain(const char* url, const char* domain) {
    LdapStatus status;
    LdapSession session(&status, url, nullptr, nullptr, nullptr, nullptr);
    if (status.code != 0) {
        return status.code;
    }
    return checkAdminDomain(&session, domain);
}
