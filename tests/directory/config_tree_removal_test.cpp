/*
 * Checks the removal of server entries and of the ancestors they leave empty, on a chain of
 * domain, host, group and product with two instances at its end. Two instances are needed to show
 * that the walk upwards stops at the first entry that still has children. Counted pauses show that
 * no removal had to wait, and the configuration root has to survive every walk.
 */
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "config_tree_support.h"
#include "directory/config_tree_removal.h"
#include "directory_server.h"

namespace {

using dirtest::facts;

/// host / group / product with two server instances, each with its configuration entry.
class RemovalTest : public ::testing::Test {
protected:
    // The list runs from parent to child, the order the server needs. The cn is cut from the DN:
    // in "cn=host,ou=..." the comma is at 7, so four characters from position 3 give "host".
    RemovalTest() {
        for (const std::string& dn : {host, group, product, first, second}) {
            EXPECT_EQ(server.add(dn, {{"objectClass", "vrResourceRef"}, {"cn", dn.substr(3, dn.find(',') - 3)}}), 0)
                << dn;
        }
        for (const std::string& dn : {first, second}) {
            EXPECT_EQ(server.add("cn=configuration," + dn, {{"objectClass", "vrResourceRef"}, {"cn", "configuration"}}),
                      0);
        }
    }

    dirtest::ServerView server;
    dirtest::TestSubtree domain{server, facts().configSuffix, "Removals"};
    std::string host = "cn=host," + domain.dn();
    std::string group = "cn=group," + host;
    std::string product = "cn=product," + group;
    std::string first = "cn=first," + product;
    std::string second = "cn=second," + product;
    std::unique_ptr<LdapSession> root = dirtest::openRootSession();
};

TEST_F(RemovalTest, RemovesAnInstanceAndTheAncestorsItLeavesEmpty) {
    ASSERT_EQ(removeServerEntry(root.get(), first.c_str(), 1), 0);
    EXPECT_FALSE(server.exists(first));
    // The walk ends here, so group and host are not touched either.
    EXPECT_TRUE(server.exists(product)) << "the other instance is still there";

    // With the last instance gone the product is empty, then the group, the host and the domain;
    // one call removes them all up to the root.
    ASSERT_EQ(removeServerEntry(root.get(), second.c_str(), 1), 0);
    EXPECT_FALSE(server.exists(product));
    EXPECT_FALSE(server.exists(host));
    EXPECT_FALSE(server.exists(domain.dn()));
    EXPECT_TRUE(server.exists(facts().configSuffix));

    // A server entry that is already gone is an error of its own, not a success.
    EXPECT_EQ(removeServerEntry(root.get(), second.c_str(), 1), DIRECTORY_CANNOT_VERIFY);
}

// The starting entry loses its whole subtree even with the flag at 0; the flag only decides
// whether the walk goes on above it.
TEST_F(RemovalTest, WithoutTheAncestorFlagOnlyTheSubtreeGoes) {
    ASSERT_EQ(removeServerEntry(root.get(), product.c_str(), 0), 0);
    EXPECT_FALSE(server.exists(first));
    EXPECT_FALSE(server.exists(product));
    EXPECT_TRUE(server.exists(group));
}

// The product still has both instances, so the starting entry goes with everything below it, and
// only the entries above must be empty to be removed.
TEST_F(RemovalTest, RemovingEmptyAncestorsClearsTheStartingSubtree) {
    dirtest::CountedPauses pauses;
    ASSERT_EQ(removeEmptyAncestors(root.get(), product.c_str()), 0);
    EXPECT_FALSE(server.exists(second));
    EXPECT_FALSE(server.exists(host));
    EXPECT_FALSE(server.exists(domain.dn()));
    // An entry that is gone at the first look costs no pause.
    EXPECT_EQ(pauses.count(), 0);

    EXPECT_EQ(removeEmptyAncestors(root.get(), product.c_str()), DIRECTORY_NOT_FOUND);
}

TEST_F(RemovalTest, AHigherEntryWithOtherChildrenStaysAndTheRootIsNeverRemoved) {
    // The configuration entry was the only child of first, so first goes too; the product keeps
    // second and stops the walk.
    ASSERT_EQ(removeEmptyAncestors(root.get(), ("cn=configuration," + first).c_str()), 0);
    EXPECT_FALSE(server.exists(first));
    EXPECT_TRUE(server.exists(second));
    // Anonymous, so that a walk that went wrong could not remove anything; it would
    // then wait for the root to go.
    auto anonymous = dirtest::openSession(nullptr, nullptr);
    dirtest::CountedPauses pauses;
    // The root has to be recognized in any case and with blanks around the equals sign, so a plain
    // string comparison would not do.
    for (const char* rootDn : {"o=VelmoraRoot", "O=VELMORAROOT", "o = velmoraroot"}) {
        EXPECT_EQ(removeEmptyAncestors(anonymous.get(), rootDn), 0) << rootDn;
    }
    EXPECT_EQ(pauses.count(), 0);
    EXPECT_TRUE(server.exists(facts().configSuffix));
}

}  // namespace
