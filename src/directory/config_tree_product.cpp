/*
 * Refreshes an installed product's version data by walking down the tree from domain to host,
 * server group and product, then overwriting selected attributes and writing the entry back. An
 * unreadable domain is an error, but a level that is not found further down ends the walk with 0.
 */
#include "directory/config_tree_product.h"

#include <string>

#include "directory/config_tree_dns.h"
#include "directory/ldap_entry.h"
#include "directory/ldap_status.h"
#include "directory/owned_text.h"
#include "directory/user_directory_info.h"
#include "foundation/utc_timestamp.h"

namespace {

const char* const kRefreshedAttributes[] = {"vrVendor",         "vrProductVersion", "vrBuildNumber",
                                            "vrRevisionNumber", "vrBuildSecurity",  "vrLdapSchemaVersion"};

}  // namespace

std::string installationTimeStamp() {
    // The stamp takes 15 characters, 14 digits and the "Z", plus the terminating NUL, so 32 bytes
    // leave room. It starts as an empty string.
    char stamp[32] = "";
    utcTimestamp(stamp, sizeof stamp);
    return stamp;
}

int updateProductEntry(LdapSession* session, LdapEntry* source, const char* productCn, const char* host,
                       const char* serverRoot, const char* domain) {
    if (session == nullptr || source == nullptr || productCn == nullptr || host == nullptr ||
        serverRoot == nullptr || domain == nullptr) {
        return DIRECTORY_BAD_ARGUMENT;
    }
    // An empty source is refused because the loop below would otherwise delete all the refreshed
    // attributes from the product entry.
    if (source->attributes().empty()) {
        return DIRECTORY_NO_ATTRIBUTES;
    }
    LdapEntry entry(session);
    if (entry.retrieve(configDomainDn(domain).c_str()).code != 0) {
        return DIRECTORY_NO_ADMIN_DOMAIN;
    }
    std::string hostEntryDn = hostDn(host, domain);
    if (!entry.exists(hostEntryDn.c_str())) {
        return 0;
    }
    OwnedText filter(adminGroupFilter(serverRoot));
    // The entry object is reused: after this search it stands for the server group, and its DN
    // becomes the parent of the product's DN below.
    if (entry.search(filter.get(), LDAP_SCOPE_ONELEVEL, hostEntryDn.c_str()).code != 0) {
        return 0;
    }
    std::string productDn = childDn(productCn, entry.dn());
    LdapEntry product(session);
    if (product.retrieve(productDn.c_str()).code != 0) {
        return 0;
    }
    for (const char* name : kRefreshedAttributes) {
        OwnedText value(source->getValue(name));
        product.setValue(name, value.get());
    }
    product.setValue("installationTimeStamp", installationTimeStamp().c_str());
    return product.replace(productDn.c_str()).code;
}
