/*
 * Checks how a registered product's entry is refreshed from a source entry that holds the new
 * version attributes. The fixture builds domain, host, server group and product on the test
 * server, and the library must find the product again from its name, the host, the server root and
 * the domain. The tests then read the product back to see which attributes were replaced, dropped
 * or left alone, and that refused or pointless calls change nothing.
 */
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "config_tree_support.h"
#include "directory/config_tree_product.h"
#include "directory/ldap_entry.h"
#include "directory_server.h"

namespace {

using dirtest::facts;
using Values = std::vector<std::string>;

/// A domain with a host, the server group of "/opt/velmora" and a registered product.
class ProductRefreshTest : public ::testing::Test {
protected:
    // Entries are added from the top down, since a server refuses an entry whose parent does not
    // exist. The group carries the vrConfigRoot that the server root of a call must match.
    ProductRefreshTest() {
        EXPECT_EQ(server.add(host, {{"objectClass", "vrHost"}, {"cn", "host.example"}}), 0);
        EXPECT_EQ(server.add(group, {{"objectClass", "vrAdminGroup"}, {"cn", "Server Group"},
                                     {"vrConfigRoot", "/opt/velmora"}}),
                  0);
        EXPECT_EQ(server.add(product, {{"objectClass", "vrApplication"},
                                       {"cn", "Web Server"},
                                       {"vrNickName", "web"},
                                       {"vrVendor", "Old Vendor"},
                                       {"vrProductVersion", "5.0"},
                                       {"vrRevisionNumber", "r1"}}),
                  0);
        // The source has no vrRevisionNumber and no vrNickName, so the tests can tell an attribute
        // that is cleared from one that is not touched.
        source.addValue("vrVendor", "Orvane");
        source.addValue("vrProductVersion", "6.1");
        source.addValue("vrBuildNumber", "20261217");
    }

    int refresh(LdapSession* session, const char* productCn, const char* serverRoot, const char* domainText) {
        return updateProductEntry(session, &source, productCn, "host.example", serverRoot, domainText);
    }

    dirtest::ServerView server;
    dirtest::TestSubtree domain{server, facts().configSuffix, "Products", {{"objectClass", "vrAdminDomain"}}};
    std::string host = "cn=host.example," + domain.dn();
    std::string group = "cn=Server Group," + host;
    std::string product = "cn=Web Server," + group;
    std::unique_ptr<LdapSession> root = dirtest::openRootSession();
    // It has no session because it only carries values and is never written itself.
    LdapEntry source{nullptr};
};

TEST_F(ProductRefreshTest, CopiesTheVersionAttributesAndStampsTheEntry) {
    ASSERT_EQ(refresh(root.get(), "Web Server", "/opt/velmora", domain.dn().c_str()), 0);
    dirtest::EntryValues stored = server.read(product);
    // The attribute names are in lower case because ServerView::read stores them that way.
    EXPECT_EQ(stored["vrvendor"], Values{"Orvane"});
    EXPECT_EQ(stored["vrproductversion"], Values{"6.1"});
    EXPECT_EQ(stored["vrbuildnumber"], Values{"20261217"});
    // The old r1 has to go, or the entry would mix the new version with the old revision. The
    // nickname is no version attribute and stays.
    EXPECT_EQ(stored.count("vrrevisionnumber"), 0u) << "the source has none";
    EXPECT_EQ(stored["vrnickname"], Values{"web"});
    ASSERT_EQ(stored["installationtimestamp"].size(), 1u);
    // Fifteen characters fit fourteen digits of date and time and the closing Z, as in
    // 20261217093000Z.
    EXPECT_EQ(stored["installationtimestamp"][0].size(), 15u);
    EXPECT_EQ(stored["installationtimestamp"][0].back(), 'Z');
}

// A product that is not found under the given server root is no error and gives 0, while a missing
// domain or a null name has its own code. Since 0 alone does not tell whether something was
// written, the old vendor is read again after each case.
TEST_F(ProductRefreshTest, NothingToRefreshWritesNothing) {
    std::string missingDomain = dirtest::uniqueName("NoSuchDomain");
    const struct {
        const char* name;
        const char* productCn;
        const char* serverRoot;
        const char* domain;
        int code;
    } cases[] = {
        {"product never registered", "Mail Server", "/opt/velmora", domain.dn().c_str(), 0},
        {"other server root", "Web Server", "/opt/other", domain.dn().c_str(), 0},
        {"missing domain", "Web Server", "/opt/velmora", missingDomain.c_str(), DIRECTORY_NO_ADMIN_DOMAIN},
        {"no product", nullptr, "/opt/velmora", domain.dn().c_str(), DIRECTORY_BAD_ARGUMENT},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(refresh(root.get(), c.productCn, c.serverRoot, c.domain), c.code) << c.name;
        EXPECT_EQ(server.read(product)["vrvendor"], Values{"Old Vendor"}) << c.name;
    }
    // A refresh must not register a product that was not there.
    EXPECT_FALSE(server.exists("cn=Mail Server," + group));
    // An unknown host also counts as nothing to refresh.
    EXPECT_EQ(updateProductEntry(root.get(), &source, "Web Server", "other.example", "/opt/velmora",
                                 domain.dn().c_str()),
              0);
    // A source without version attributes is refused before the product loses the ones it has.
    LdapEntry empty(nullptr);
    EXPECT_EQ(updateProductEntry(root.get(), &empty, "Web Server", "host.example", "/opt/velmora",
                                 domain.dn().c_str()),
              DIRECTORY_NO_ATTRIBUTES);
}

TEST_F(ProductRefreshTest, AFailedReplaceIsReported) {
    // Anonymous users can read the domain through its ACI, so the product is found and the replace
    // is what fails.
    auto anonymous = dirtest::openSession(nullptr, nullptr);
    EXPECT_EQ(refresh(anonymous.get(), "Web Server", "/opt/velmora", domain.dn().c_str()), LDAP_INSUFFICIENT_ACCESS);
    EXPECT_EQ(server.read(product)["vrvendor"], Values{"Old Vendor"});
}

}  // namespace
