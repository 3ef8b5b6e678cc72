/*
 * Checks the text side of the configuration tree without a server: DNs are composed, split and
 * normalized, and values are put into ACI templates. Whole results are compared, so spacing and
 * the form of the escapes are fixed here too. A value that could end a DN or an ACI early must
 * come back escaped or be refused.
 */
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "directory/config_tree_acis.h"
#include "directory/config_tree_dns.h"

namespace {

TEST(ConfigTreeDns, ComposesTheTreesDnsWithEscapedValues) {
    EXPECT_EQ(configDomainDn("example.com"), "ou=example.com, o=VelmoraRoot");
    // Text that is already a DN comes back unchanged; the plain name above gets ou= and the root.
    EXPECT_EQ(configDomainDn("ou=Given, o=VelmoraRoot"), "ou=Given, o=VelmoraRoot");
    EXPECT_EQ(globalPreferencesDn("d"), "ou=Global Preferences, ou=d, o=VelmoraRoot");
    EXPECT_EQ(userDirectoryInfoDn("d"), "cn=UserDirectory, ou=Global Preferences, ou=d, o=VelmoraRoot");
    EXPECT_EQ(hostDn("h+1.example", "d"), "cn=h\\2B1.example, ou=d, o=VelmoraRoot");
    EXPECT_EQ(childDn("Web \"Server\"", "cn=g"), "cn=Web \\22Server\\22, cn=g");
}

TEST(ConfigTreeDns, FindsTheParentWithTheDnParser) {
    const struct {
        const char* dn;
        std::optional<std::string> parent;
    } cases[] = {
        {"cn=a\\, b, ou=x, o=VelmoraRoot", std::string("ou=x, o=VelmoraRoot")},
        {"cn=a\\,b,o=VelmoraRoot", std::string("o=VelmoraRoot")},
        {"o=VelmoraRoot", std::nullopt},
        {"not a DN", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parentDn(c.dn), c.parent) << c.dn;
    }
    // Only the blanks around the separators go; the case of OU and B stays.
    EXPECT_EQ(normalizedDn("cn=a, OU=B ,o=VelmoraRoot"), std::optional<std::string>("cn=a,OU=B,o=VelmoraRoot"));
}

TEST(ConfigTreeAcis, ValuesCannotLeaveTheirPlaceInTheAci) {
    // A raw quote would close the quoted groupdn URL, so the escaped quote of the DN turns into
    // \22.
    EXPECT_EQ(*aciForDn(DEFAULT_SIE_CONFIG_ACI, "cn=a \\\"b\\\"), ou=x"),
              "(targetattr=*)(version 3.0; acl \"Enable Server configuration\"; allow (all) "
              "groupdn=\"ldap:///cn=a \\22b\\22),ou=x\";)");
    EXPECT_EQ(aciForDn(DEFAULT_SIE_CONFIG_ACI, "no DN\""), std::nullopt);
    EXPECT_EQ(aciForFilterValue(DEFAULT_KV_CONTAINER_ACI, "x)(\"*"),
              "(targetattr=*)(targetfilter=(ou=x\\29\\28\\22\\2A))(version 3.0; acl \"Enable anonymous access\"; "
              "allow(read,search) userdn=\"ldap:///anyone\";)");
}

}  // namespace
