// The flat entries of the library's operations: each passes its arguments on unchanged.
#include "directory/flat_directory.h"

#include "directory/config_tree_domains.h"
#include "directory/config_tree_product.h"
#include "directory/config_tree_removal.h"
#include "directory/config_tree_writes.h"
#include "directory/ldap_url_operations.h"
#include "directory/ldif_import.h"
#include "directory/server_registration.h"
#include "directory/user_directory_info.h"

namespace c_api {

// The leading :: picks the library's function in the global namespace. Without it the name would
// resolve to this c_api function, which would then call itself without end. The same holds for the
// entries below.
int registerServerInstance(LdapEntry* serverEntry, LdapEntry* productEntry, const char* hostName,
                           const char* serverRoot, const char* domain) {
    return ::registerServerInstance(serverEntry, productEntry, hostName, serverRoot, domain);
}

// Four neighbouring arguments are plain texts, so the compiler would accept them in a wrong order;
// keep the sequence equal to that of the library's function.
int updateProductEntry(LdapSession* session, LdapEntry* source, const char* productCn, const char* host,
                       const char* serverRoot, const char* domain) {
    return ::updateProductEntry(session, source, productCn, host, serverRoot, domain);
}

// Neither the session nor the DN is checked here: a NULL reaches the library's operation as it is,
// and the result code comes back untouched.
int removeServerEntry(LdapSession* session, const char* dn, int ancestors) {
    return ::removeServerEntry(session, dn, ancestors);
}

int removeEmptyAncestors(LdapSession* session, const char* dn) {
    return ::removeEmptyAncestors(session, dn);
}

int addSieConfigAci(LdapEntry* entry, const char* groupDn) {
    return ::addSieConfigAci(entry, groupDn);
}

int importLdif(LdapSession* session, const char* base, const char* path, const char* classSuffix) {
    return ::importLdif(session, base, path, classSuffix);
}

int checkAdminDomain(LdapSession* session, const char* domain) {
    return ::checkAdminDomain(session, domain);
}

int testWriteAccess(LdapSession* session, const char* dn) {
    return ::testWriteAccess(session, dn);
}

// The returned pointer is passed on without a copy, so freeing it is left to the caller.
char* firstAdminDomain(const char* url, const char* user, const char* password) {
    return ::firstAdminDomain(url, user, password);
}

int createUserDirectoryInfo(LdapSession* session, const char* domain, const char* url, const char* bindDn,
                            const char* bindPassword) {
    return ::createUserDirectoryInfo(session, domain, url, bindDn, bindPassword);
}

// The three output addresses go straight to the operation; this layer neither presets them nor
// frees the texts.
int getUserDirectoryInfo(LdapSession* session, const char* domain, char** url, char** bindDn, char** password) {
    return ::getUserDirectoryInfo(session, domain, url, bindDn, password);
}

int getServerUserDirectoryInfo(LdapSession* session, const char* serverDn, char** url, char** bindDn,
                               char** password) {
    return ::getServerUserDirectoryInfo(session, serverDn, url, bindDn, password);
}

// The outputs share one type: swapping url and bindDn would compile and hand back each text in the
// other's place.
int getAdminGroupUserDirectoryInfo(LdapSession* session, const char* domain, const char* host,
                                   const char* serverRoot, char** url, char** bindDn, char** password) {
    return ::getAdminGroupUserDirectoryInfo(session, domain, host, serverRoot, url, bindDn, password);
}

int testLdapBind(const char* host, int port, const char* base, const char* bindDN, const char* password) {
    return ::testLdapBind(host, port, base, bindDN, password);
}

// user is the address of the caller's pointer, so the operation is able to put another text there.
int createSessionOnHost(const char* host, int port, const char* base, char** user, const char* password,
                        int returnBoundDN) {
    return ::createSessionOnHost(host, port, base, user, password, returnBoundDN);
}

// host, port and base are outputs here, unlike in testLdapBind, where the same names are inputs.
int parseLdapUrl(const char* url, char** host, int* port, char** base) {
    return ::parseLdapUrl(url, host, port, base);
}

int importLdifFile(const char* url, const char* base, const char* user, const char* password, const char* file) {
    return ::importLdifFile(url, base, user, password, file);
}

}  // namespace c_api
