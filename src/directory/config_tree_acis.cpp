/*
 * Turns access-control templates into finished texts and puts them on entries. A DN passes through
 * normalizedDn and a filter value through escapeFilterValue; both then go through hexQuotes, which
 * keeps quotes from ending the ACI's own quoted strings, and fill puts the result in the template.
 * addAciOnce takes the finished text and changes only the entry object it is given.
 */
#include "directory/config_tree_acis.h"

#include "directory/config_tree_dns.h"
#include "directory/ldap_entry.h"
#include "directory/ldap_filter.h"

// The placeholder stands inside a search filter, not a DN, so it is filled through
// aciForFilterValue: a raw parenthesis or asterisk in the value would change what the filter
// matches.
const char* const DEFAULT_KV_CONTAINER_ACI =
    "(targetattr=*)(targetfilter=(ou=%s))(version 3.0; acl \"Enable anonymous access\"; allow(read,search) "
    "userdn=\"ldap:///anyone\";)";
// Servers read the user directory's bind password after binding with their own
// credentials; anonymous users never see it.
const char* const DEFAULT_GLOBAL_PREFS_ACI =
    "(targetattr!=\"vrBindPassword\")(version 3.0; acl \"Enable anonymous access\"; allow(read,search) "
    "userdn=\"ldap:///anyone\";)";
// The subject "all" means any user who has bound, while "anyone" in the template above also takes
// in anonymous clients.
const char* const DEFAULT_GLOBAL_PREFS_BIND_ACI =
    "(targetattr=\"vrBindPassword\")(version 3.0; acl \"Enable bound access\"; allow(read,search) "
    "userdn=\"ldap:///all\";)";
const char* const DEFAULT_HOST_ACI =
    "(targetattr= *)(targetfilter=(vrhardwarePlatform=*))(version 3.0; acl \"Enable delegated access\"; "
    "allow (read, search, compare) groupdn=\"ldap:///%s\";)";
const char* const DEFAULT_ADMINGRP_ACI =
    "(targetattr=*)(targetfilter=(vrconfigRoot=*))(version 3.0; acl \"Enable delegated access\"; "
    "allow (read,search, compare) groupdn=\"ldap:///%s\";)";
// Grants through userdn, so the DN must be the one that binds, not a group's as in the groupdn
// templates.
const char* const DEFAULT_ADMINGRP4_ACI =
    "(targetattr=*)(version 3.0; acl \"Enable delegated access\"; allow (read,search,compare) "
    "userdn=\"ldap:///%s\";)";
const char* const DEFAULT_PRODUCT_ACI =
    "(targetattr=*)(targetfilter=(vrNickName=*))(version 3.0; acl \"Enable delegated access\"; "
    "allow (read,search, compare) groupdn=\"ldap:///%s\";)";
const char* const DEFAULT_SIE_ACI_1 =
    "(targetattr=*)(version 3.0; acl \"Enable delegated access\"; allow (read, search, compare) "
    "groupdn=\"ldap:///%s\";)";
// Write access covers just the five listed attributes, and only on entries that match the
// targetfilter.
const char* const DEFAULT_SIE_ACI_2 =
    "(targetattr=\"uniquemember || serverProductName || administratorContactInfo || userpassword || "
    "description\")(targetfilter=(objectclass=velmoraServer))(version 3.0; acl \"Enable access delegation\"; "
    "allow (write) groupdn=\"ldap:///%s\";)";
const char* const DEFAULT_SIE_CONFIG_ACI =
    "(targetattr=*)(version 3.0; acl \"Enable Server configuration\"; allow (all) groupdn=\"ldap:///%s\";)";

namespace {

const char* const kEscapedQuote = "\\22";

// Plain text replacement of the first "%s", not printf formatting, so a percent sign in the value
// is copied as it is. A template without a placeholder comes back unchanged.
std::string fill(const char* aciTemplate, const std::string& value) {
    std::string aci = aciTemplate;
    size_t placeholder = aci.find("%s");
    if (placeholder != std::string::npos) {
        aci.replace(placeholder, 2, value);
    }
    return aci;
}

/// A DN in LDAPv3 form escapes '"' as "\""; the hex form keeps the DN and the ACI whole.
std::string hexQuotes(const std::string& dn) {
    std::string out;
    for (size_t i = 0; i < dn.size(); ++i) {
        // A backslash is consumed with the character after it, so an escaped backslash is not
        // mistaken for the start of an escaped quote: \" becomes \22, while \\" keeps its pair and
        // the bare quote after it becomes \22. A lone backslash at the end is copied by the last
        // branch.
        if (dn[i] == '\\' && i + 1 < dn.size()) {
            if (dn[i + 1] == '"') {
                out += kEscapedQuote;
            } else {
                out += dn.substr(i, 2);
            }
            ++i;
        } else if (dn[i] == '"') {
            out += kEscapedQuote;
        } else {
            out += dn[i];
        }
    }
    return out;
}

}  // namespace

std::optional<std::string> aciForDn(const char* aciTemplate, const char* dn) {
    // Normalizing first gives one DN written with different spacing the same ACI text, which the
    // text comparison in addAciOnce relies on.
    std::optional<std::string> normalized = normalizedDn(dn);
    if (!normalized) {
        return std::nullopt;
    }
    return fill(aciTemplate, hexQuotes(*normalized));
}

std::string aciForFilterValue(const char* aciTemplate, const char* value) {
    return fill(aciTemplate, hexQuotes(escapeFilterValue(value)));
}

void addAciOnce(LdapEntry& entry, const std::string& aci) {
    if (!entry.hasValue("aci", aci.c_str())) {
        entry.addValue("aci", aci.c_str());
    }
}
