/*
 * Stores and reads the user directory's URL, bind DN and password. The three getters share one
 * path: check arguments, clear the outputs, load the entry that holds the information, and copy
 * its values out with readDirectoryInfo. The domain getter reads that entry directly, while the
 * server and administration group getters reach it through followDirectoryInfoRef. URLs are stored
 * as a primary and a failover list, and joined again on reading.
 */
#include "directory/user_directory_info.h"

#include <cstdlib>
#include <string>

#include "directory/config_tree_dns.h"
#include "directory/directory_constants.h"
#include "directory/failover_url.h"
#include "directory/ldap_dn.h"
#include "directory/ldap_entry.h"
#include "directory/ldap_filter.h"
#include "directory/ldap_status.h"
#include "foundation/library_memory.h"

namespace {

// Bounds the walk along references, so entries that refer to each other in a circle cannot keep it
// going.
constexpr int kMaxReferenceReads = 3;

// The pointer leads into the entry's own attribute table, so it must not be used after the entry
// is loaded again. Null stands for a missing attribute or one without values.
const std::string* firstValue(const LdapEntry& entry, const char* name) {
    const LdapAttributeTable::Attribute* attribute = entry.attributes().find(name);
    return attribute != nullptr && !attribute->values.empty() ? &attribute->values.front() : nullptr;
}

void clearOutputs(char** url, char** bindDn, char** password) {
    for (char** out : {url, bindDn, password}) {
        if (out != nullptr) {
            *out = nullptr;
        }
    }
}

/// The information of a loaded entry, the URL in its combined form.
void readDirectoryInfo(const LdapEntry& entry, char** url, char** bindDn, char** password) {
    // url is written without a null check because each getter has already refused a null one.
    // bindDn and password are optional and are tested below.
    if (const std::string* stored = firstValue(entry, "vrDirectoryURL")) {
        const std::string* failover = firstValue(entry, "vrDirectoryFailoverList");
        *url = copyText(joinFailoverUrl(*stored, failover ? *failover : std::string()));
    }
    const std::string* storedDn = firstValue(entry, "vrBindDN");
    if (bindDn != nullptr && storedDn != nullptr) {
        *bindDn = copyText(*storedDn);
    }
    const std::string* storedPassword = firstValue(entry, "vrBindPassword");
    if (password != nullptr && storedPassword != nullptr) {
        *password = copyText(*storedPassword);
    }
}

}  // namespace

int createUserDirectoryInfo(LdapSession* session, const char* domain, const char* url, const char* bindDn,
                            const char* bindPassword) {
    if (session == nullptr || domain == nullptr || url == nullptr) {
        return DIRECTORY_BAD_ARGUMENT;
    }
    std::string dn = userDirectoryInfoDn(domain);
    LdapEntry entry(session);
    // Existing information is kept as it is, even if the arguments differ from it.
    if (entry.exists(dn.c_str())) {
        return 0;
    }
    FailoverUrl split = splitFailoverUrl(url);
    entry.addValue("objectclass", "top");
    entry.addValue("objectclass", DEFAULT_USER_DIRINFO_OBJECT);
    entry.addValue("cn", DEFAULT_USER_DIRINFO);
    entry.addValue("vrDirectoryURL", split.primary.c_str());
    entry.addValue("vrDirectoryFailoverList", split.failoverList.c_str());
    if (bindDn != nullptr) {
        entry.addValue("vrBindDN", bindDn);
        entry.addValue("vrBindPassword", bindPassword);
    }
    return entry.add(dn.c_str()).code;
}

int getUserDirectoryInfo(LdapSession* session, const char* domain, char** url, char** bindDn, char** password) {
    if (session == nullptr || domain == nullptr || url == nullptr) {
        return DIRECTORY_BAD_ARGUMENT;
    }
    // Comes after the argument check, so a bad argument leaves the outputs untouched, while any
    // later failure leaves them null.
    clearOutputs(url, bindDn, password);
    LdapEntry entry(session);
    int code = entry.retrieve(userDirectoryInfoDn(domain).c_str()).code;
    if (code == 0) {
        readDirectoryInfo(entry, url, bindDn, password);
    }
    return code;
}

int getServerUserDirectoryInfo(LdapSession* session, const char* serverDn, char** url, char** bindDn,
                               char** password) {
    if (session == nullptr || serverDn == nullptr || url == nullptr) {
        return DIRECTORY_BAD_ARGUMENT;
    }
    clearOutputs(url, bindDn, password);
    LdapEntry entry(session);
    // The walk starts at the server's configuration entry, which may hold the URL itself or refer
    // to another entry.
    int code = followDirectoryInfoRef(&entry, joinDn({"cn=configuration", serverDn}).c_str());
    if (code == 0) {
        readDirectoryInfo(entry, url, bindDn, password);
    }
    return code;
}

int getAdminGroupUserDirectoryInfo(LdapSession* session, const char* domain, const char* host,
                                   const char* serverRoot, char** url, char** bindDn, char** password) {
    if (session == nullptr || domain == nullptr || host == nullptr || serverRoot == nullptr || url == nullptr) {
        return DIRECTORY_BAD_ARGUMENT;
    }
    clearOutputs(url, bindDn, password);
        char* filter = adminGroupFilter(serverRoot);
    LdapEntry group(session);
    // Searches the whole subtree below the host for the group whose vrConfigRoot is this server
    // root.
    int code = group.search(filter, LDAP_SCOPE_SUBTREE, hostDn(host, domain).c_str()).code;
    // Freed before the code is tested, so the early return does not leak the filter.
    std::free(filter);
    if (code != 0) {
        return code;
    }
    LdapEntry entry(session);
    // The group is read again as the first of the three reads. For a group made by registerGroup,
    // the second read then reaches the domain's user directory entry.
    code = followDirectoryInfoRef(&entry, group.dn());
    if (code == 0) {
        readDirectoryInfo(entry, url, bindDn, password);
    }
    return code;
}

// A failed read is tried again with the same DN; the reads are counted all the same.
int followDirectoryInfoRef(LdapEntry* entry, const char* dn) {
    if (entry == nullptr || dn == nullptr) {
        return DIRECTORY_BAD_ARGUMENT;
    }
    std::string next = dn;
    int code = 0;
    for (int read = 0; read < kMaxReferenceReads; ++read) {
        code = entry->retrieve(next.c_str()).code;
        if (code != 0) {
            // next is unchanged, so the same DN is read again. A failure, then an entry with a
            // reference, then one with the URL uses up all three reads and still returns 0.
            continue;
        }
        if (firstValue(*entry, "vrDirectoryURL") != nullptr) {
            return 0;
        }
        const std::string* reference = firstValue(*entry, "vrDirectoryInfoRef");
        // Neither a URL nor a reference: the chain ends here, and further reads would not help.
        if (reference == nullptr) {
            return DIRECTORY_NOT_FOUND;
        }
        // Copies the text before the next retrieve reloads the entry that owns it.
        next = *reference;
    }
    return code;
}

char* adminGroupFilter(const char* serverRoot) {
    if (serverRoot == nullptr) {
        return nullptr;
    }
    // Both conditions must hold. The root is escaped so that characters such as parentheses in a
    // path cannot change the filter's structure.
    std::string filter = std::string("(&(objectclass=") + DEFAULT_ADMIN_GROUP_OBJECT +
                         ")(vrConfigRoot=" + escapeFilterValue(serverRoot) + "))";
    return copyText(filter);
}
