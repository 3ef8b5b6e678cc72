#include "directory/config_tree_removal.h"

#include <optional>
#include <string>
#include <vector>

#include "directory/config_tree_dns.h"
#include "directory/config_tree_waits.h"
#include "directory/directory_constants.h"
#include "directory/ldap_dn.h"
#include "directory/ldap_entry.h"
#include "foundation/ascii.h"

namespace {

bool isRootSuffix(const std::string& dn) {
    std::optional<std::string> normalized = normalizedDn(dn.c_str());
    return normalized && asciiEqualsIgnoreCase(*normalized, DEFAULT_ROOT_DN);
}

/// Walks up from the DN of the RDNs, one RDN at a time, removing each entry that has no
/// children; stops at an entry with children, at the root suffix or at the top. With
/// clearFirst the first entry goes with its subtree when it has children.
void removeEmptyLevels(LdapSession* session, const std::vector<std::string>& rdns, bool clearFirst) {
    LdapEntry entry(session);
    for (size_t level = 0; level < rdns.size(); ++level) {
        std::string dn = joinDn(std::vector<std::string>(rdns.begin() + level, rdns.end()));
        if (isRootSuffix(dn)) {
            return;
        }
        int children = entry.search(OBJECT_CLASS_FILTER, LDAP_SCOPE_ONELEVEL, dn.c_str()).code;
        if (children == DIRECTORY_NOT_FOUND) {
            entry.remove(dn.c_str());
        } else if (level == 0 && clearFirst) {
            entry.removeTree(dn.c_str());
            waitUntilGone(session, dn.c_str());
        } else {
            return;
        }
    }
}

}  // namespace

int removeServerEntry(LdapSession* session, const char* dn, int ancestors) {
    if (session == nullptr || dn == nullptr) {
        return DIRECTORY_BAD_ARGUMENT;
    }
    LdapEntry entry(session);
    if (!entry.exists(dn)) {
        return DIRECTORY_CANNOT_VERIFY;
    }
    int code = entry.removeTree(dn).code;
    if (code != 0) {
        return code;
    }
    std::optional<std::string> parent = parentDn(dn);
    if (!parent) {
        return DIRECTORY_NO_PARENT;
    }
    if (ancestors) {
        code = entry.retrieve(parent->c_str()).code;
        if (code != 0) {
            return code;
        }
        removeEmptyLevels(session, splitDn(parent->c_str()).value_or(std::vector<std::string>()), false);
    }
    return 0;
}

int removeEmptyAncestors(LdapSession* session, const char* dn) {
    if (session == nullptr || dn == nullptr) {
        return DIRECTORY_BAD_ARGUMENT;
    }
    LdapEntry entry(session);
    int code = entry.retrieve(dn).code;
    if (code != 0) {
        return code;
    }
    removeEmptyLevels(session, splitDn(dn).value_or(std::vector<std::string>()), true);
    return 0;
}
