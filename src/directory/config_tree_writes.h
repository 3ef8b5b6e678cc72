// Small writes on server configuration entries: a group's ACI, a database suffix, a modification.
#pragma once

#include <ldap.h>

class LdapEntry;
class LdapSession;

/// Adds to the entry's local aci values the server-configuration ACI for the group
/// (nothing is sent; the caller adds or replaces the entry). 144 when the entry, its
/// session or the group DN is missing or the DN does not parse, else 0.
int addSieConfigAci(LdapEntry* entry, const char* groupDn);

/// Adds the suffix to the directory server's database configuration
/// ("cn=config,cn=ldbm", attribute vrslapd-suffix); the modification's code, or 0
/// and nothing done when an argument is missing.
int addDatabaseSuffix(LdapSession* session, const char* suffix);

/// The session's modify of the DN with the modifications.
int ldapModify(LdapSession* session, const char* dn, LDAPMod** mods);
