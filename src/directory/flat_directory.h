/* The directory library as plain functions with C linkage: opaque session and entry
   handles, plain texts and int result codes. Each entry checks the arguments of its
   NULL guard, then calls the library's operation of the same meaning with its
   arguments unchanged and returns that result. C++ callers find the entries in
   namespace c_api. */
#pragma once

#ifdef __cplusplus
class LdapEntry;
class LdapSession;
namespace c_api {
extern "C" {
#else
typedef struct LdapEntry LdapEntry;
typedef struct LdapSession LdapSession;
#endif

/* Sessions. On success *out is a new session (free with destroyLdapSession); on a
   failure *out is NULL. NULL out or url: 144. */
int createLdapSession(LdapSession** out, const char* url, const char* user, const char* password,
                      const char* defaultBindDN, const char* defaultPassword);
const char* ldapSessionBoundDN(LdapSession* session);
const char* ldapSessionServerVersion(LdapSession* session);
void destroyLdapSession(LdapSession* session);

/* Entries; an entry must not outlive its session. */
LdapEntry* createLdapEntry(LdapSession* session);
void destroyLdapEntry(LdapEntry* entry);
const char* ldapEntryDN(LdapEntry* entry);
int ldapEntryExists(LdapEntry* entry, const char* dn);
int ldapEntryRetrieve(LdapEntry* entry, const char* dn);
/* scope: 0 base, 1 one level, 2 subtree; the first hit is loaded. */
int ldapEntrySearch(LdapEntry* entry, const char* filter, int scope, const char* base);
int ldapEntryNext(LdapEntry* entry);
char** ldapEntryAttributeNames(LdapEntry* entry);
void ldapEntryFreeList(LdapEntry* entry, char** list);
char** ldapEntryGetValues(LdapEntry* entry, const char* name);
void ldapEntryFreeValues(LdapEntry* entry, char** values);
void ldapEntrySetValue(LdapEntry* entry, const char* name, const char* value);
void ldapEntryAddValue(LdapEntry* entry, const char* name, const char* value);
/* The values up to the NULL terminator, at most 500 of them. */
void ldapEntryAddValues(LdapEntry* entry, const char* name, const char** values);
int ldapEntryRename(LdapEntry* entry, const char* dn, const char* newRDN);
int ldapEntryReplace(LdapEntry* entry, const char* dn);
int ldapEntryAdd(LdapEntry* entry, const char* dn);
int ldapEntryModify(LdapEntry* entry, const char* dn);
int ldapDeleteEntry(LdapSession* session, const char* dn);
int ldapDeleteTree(LdapSession* session, const char* dn);
/* NULL file: standard output. */
int ldapEntrySave(LdapEntry* entry, const char* file);

/* The library's operations; the texts handed out are freed with freeString or free. */
int verifyLdapUser(const char* url, const char* user, const char* password);
int verifyLdapUserWithDefaults(const char* url, const char* user, const char* password,
                               const char* defaultBindDN, const char* defaultPassword);
int registerServerInstance(LdapEntry* serverEntry, LdapEntry* productEntry, const char* hostName,
                           const char* serverRoot, const char* domain);
int updateProductEntry(LdapSession* session, LdapEntry* source, const char* productCn, const char* host,
                       const char* serverRoot, const char* domain);
int removeServerEntry(LdapSession* session, const char* dn, int ancestors);
int removeEmptyAncestors(LdapSession* session, const char* dn);
int addSieConfigAci(LdapEntry* entry, const char* groupDn);
int importLdif(LdapSession* session, const char* base, const char* path, const char* classSuffix);
int checkAdminDomain(LdapSession* session, const char* domain);
int testWriteAccess(LdapSession* session, const char* dn);
char* firstAdminDomain(const char* url, const char* user, const char* password);
int createUserDirectoryInfo(LdapSession* session, const char* domain, const char* url, const char* bindDn,
                            const char* bindPassword);
int getUserDirectoryInfo(LdapSession* session, const char* domain, char** url, char** bindDn, char** password);
int getServerUserDirectoryInfo(LdapSession* session, const char* serverDn, char** url, char** bindDn,
                               char** password);
int getAdminGroupUserDirectoryInfo(LdapSession* session, const char* domain, const char* host,
                                   const char* serverRoot, char** url, char** bindDn, char** password);

/* The LDAP URL operations. */
int testLdapBind(const char* host, int port, const char* base, const char* bindDN, const char* password);
int createSessionOnHost(const char* host, int port, const char* base, char** user, const char* password,
                        int returnBoundDN);
int parseLdapUrl(const char* url, char** host, int* port, char** base);
int importLdifFile(const char* url, const char* base, const char* user, const char* password, const char* file);

#ifdef __cplusplus
}
}  // namespace c_api
#endif
