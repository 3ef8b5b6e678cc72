#include "directory/config_tree_domains.h"

#include <string>
#include <utility>
#include <vector>

#include "directory/ldap_dn.h"
#include "directory/ldap_entry.h"
#include "directory/ldap_session.h"
#include "foundation/library_memory.h"

namespace {

const char* const kAdminDomainFilter = "(objectclass=vrAdminDomain)";

}  // namespace

char* firstAdminDomain(const char* url, const char* user, const char* password) {
    if (url == nullptr) {
        return nullptr;
    }
    LdapStatus status;
    LdapSession session(&status, url, user, password, nullptr, nullptr);
    if (status.code != 0) {
        return nullptr;
    }
    LdapEntry domain(&session);
    if (domain.search(kAdminDomainFilter, LDAP_SCOPE_ONELEVEL, DEFAULT_ROOT_DN).code != 0) {
        return nullptr;
    }
    std::vector<std::pair<std::string, std::string>> values = firstRdnValues(domain.dn());
    return values.empty() ? nullptr : copyText(values.front().second);
}
