/*
 * Checks two additions to entries: the ACI that gives a group its rights on a server's
 * configuration, and a suffix in the database configuration. The ACI is built on an entry in
 * memory and then really added, so the server's own reading of it is tested as well. Both parts
 * also cover arguments that are refused or ignored.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "config_tree_support.h"
#include "directory/config_tree_acis.h"
#include "directory/config_tree_writes.h"
#include "directory/ldap_entry.h"
#include "directory_server.h"

namespace {

using dirtest::facts;
using Values = std::vector<std::string>;

TEST(ServerConfigAci, GrantsTheGroupOnceInAFormTheServerTakes) {
    dirtest::ServerView server;
    dirtest::TestSubtree subtree(server, facts().configSuffix, "SieConfig");
    auto root = dirtest::openRootSession();
    // The name holds escaped quotes and parentheses, characters that also have a meaning in the
    // ACI around it.
    std::string group = "cn=Admins \\\"" + subtree.name() + "\\\" (all), ou=Groups, o=VelmoraRoot";

    LdapEntry configuration(root.get());
    configuration.addValue("objectclass", "vrResourceRef");
    configuration.addValue("cn", "configuration");
    ASSERT_EQ(addSieConfigAci(&configuration, group.c_str()), 0);
    // The second call must notice the ACI that is already there and still succeed.
    ASSERT_EQ(addSieConfigAci(&configuration, group.c_str()), 0);
    std::string dn = subtree.below("cn=configuration");
    ASSERT_EQ(configuration.add(dn.c_str()).code, 0);
    Values acis = server.read(dn)["aci"];
    ASSERT_EQ(acis.size(), 1u);
    // The escaped quotes are stored as \22 and the blank after the comma is gone, while the
    // parentheses stay as they were.
    EXPECT_NE(acis[0].find("groupdn=\"ldap:///cn=Admins \\22" + subtree.name() + "\\22 (all),ou=Groups,"),
              std::string::npos)
        << acis[0];

    LdapEntry unbound(nullptr);
    const struct {
        const char* name;
        LdapEntry* entry;
        const char* group;
    } refused[] = {
        {"no entry", nullptr, group.c_str()},
        {"no group", &configuration, nullptr},
        {"entry without session", &unbound, group.c_str()},
        {"group that is no DN", &configuration, "Admins"},
        {"unescaped quote", &configuration, "cn=\"Admins\", o=x"},
    };
    for (const auto& c : refused) {
        EXPECT_EQ(addSieConfigAci(c.entry, c.group), DIRECTORY_BAD_ARGUMENT) << c.name;
    }
}

/// The directory server's own database configuration entry, removed at the end.
class DatabaseSuffixTest : public ::testing::Test {
protected:
    DatabaseSuffixTest() {
        // The parent may be there from an earlier run, since only configDn is removed at the end;
        // its result is therefore not checked.
        server.add("cn=ldbm", {{"objectClass", "vrDatabaseConfig"}, {"cn", "ldbm"}});
        EXPECT_EQ(server.add(configDn, {{"objectClass", "vrDatabaseConfig"}, {"cn", "config"}}), 0);
    }
    ~DatabaseSuffixTest() override { server.removeTree(configDn); }

    dirtest::ServerView server;
    std::string configDn = "cn=config,cn=ldbm";
    std::unique_ptr<LdapSession> root = dirtest::openRootSession();
};

TEST_F(DatabaseSuffixTest, AddsTheSuffixToTheDatabaseConfiguration) {
    ASSERT_EQ(addDatabaseSuffix(root.get(), "o=First"), 0);
    ASSERT_EQ(addDatabaseSuffix(root.get(), "o=Second"), 0);
    // The second suffix joins the first and does not replace it.
    EXPECT_EQ(server.read(configDn)["vrslapd-suffix"], (Values{"o=First", "o=Second"}));

    // A null suffix or session means there is nothing to add and gives 0, unlike the bad argument
    // code of addSieConfigAci.
    EXPECT_EQ(addDatabaseSuffix(root.get(), nullptr), 0);
    EXPECT_EQ(addDatabaseSuffix(nullptr, "o=Third"), 0);
    auto anonymous = dirtest::openSession(nullptr, nullptr);
    EXPECT_EQ(addDatabaseSuffix(anonymous.get(), "o=Third"), LDAP_INSUFFICIENT_ACCESS);
    // Neither the ignored calls nor the refused one left a third value.
    EXPECT_EQ(server.read(configDn)["vrslapd-suffix"].size(), 2u);
}

}  // namespace
