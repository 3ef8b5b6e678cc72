/*
 * Makes small configuration changes in two ways: addSieConfigAci alters only a local entry, while
 * the other two functions send a modification through the session at once.
 */
#include "directory/config_tree_writes.h"

#include <optional>
#include <string>

#include "directory/config_tree_acis.h"
#include "directory/ldap_entry.h"
#include "directory/ldap_mod_list.h"
#include "directory/ldap_session.h"

namespace {

const char* const kDatabaseConfigDn = "cn=config,cn=ldbm";
const char* const kSuffixAttribute = "vrslapd-suffix";

}  // namespace

int addSieConfigAci(LdapEntry* entry, const char* groupDn) {
    if (entry == nullptr || groupDn == nullptr || entry->session() == nullptr) {
        return DIRECTORY_BAD_ARGUMENT;
    }
    std::optional<std::string> aci = aciForDn(DEFAULT_SIE_CONFIG_ACI, groupDn);
    // A DN that does not parse is refused before the entry is touched, so a failed call leaves its
    // aci values as they were.
    if (!aci) {
        return DIRECTORY_BAD_ARGUMENT;
    }
    addAciOnce(*entry, *aci);
    return 0;
}

int addDatabaseSuffix(LdapSession* session, const char* suffix) {
    if (session == nullptr || suffix == nullptr) {
        return 0;
    }
    LdapModList mods;
    // LDAP_MOD_ADD puts the suffix beside those already configured; a replace modification would
    // drop them.
    mods.add(LDAP_MOD_ADD, kSuffixAttribute, {suffix});
    return session->modify(kDatabaseConfigDn, mods.get());
}

int ldapModify(LdapSession* session, const char* dn, LDAPMod** mods) {
    if (session == nullptr) {
        return DIRECTORY_BAD_ARGUMENT;
    }
    return session->modify(dn, mods);
}
