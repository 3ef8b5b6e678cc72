// The user-directory information of an administration domain: the user directory's
// URL with its failover servers, and the DN and password servers bind to it with.
#pragma once

class LdapEntry;
class LdapSession;

/// Writes "cn=UserDirectory, ou=Global Preferences, <domain DN>" unless it exists (0 then).
/// url: the combined form "ldap://primary:port failover:port .../base". 144 when the
/// session, domain or URL is missing; else the add's code. The password is stored only
/// together with a bind DN.
int createUserDirectoryInfo(LdapSession* session, const char* domain, const char* url, const char* bindDn,
                            const char* bindPassword);

/// The out-texts are new (free with free); every given one is NULL on a failure after the
/// argument check. 144 when the session, the domain or the URL out-pointer is missing.
int getUserDirectoryInfo(LdapSession* session, const char* domain, char** url, char** bindDn, char** password);
/// The same for a server instance, through "cn=configuration, <server DN>".
int getServerUserDirectoryInfo(LdapSession* session, const char* serverDn, char** url, char** bindDn,
                               char** password);
/// The same for the administration group of a server root on a host of the domain.
int getAdminGroupUserDirectoryInfo(LdapSession* session, const char* domain, const char* host,
                                   const char* serverRoot, char** url, char** bindDn, char** password);

/// Loads into entry the entry at dn or the one its vrDirectoryInfoRef chain leads to,
/// with at most three reads: 0 when the loaded entry holds vrDirectoryURL (or the third
/// read only refers on), 153 when an entry holds neither attribute, else the read's code.
int followDirectoryInfoRef(LdapEntry* entry, const char* dn);

/// New text (free with free): the filter of a server root's administration group, the
/// server root escaped as a filter value. NULL for NULL.
char* adminGroupFilter(const char* serverRoot);
