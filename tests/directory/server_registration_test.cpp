/*
 * Registers a server instance in a configuration tree and compares the entries written with the
 * expected DNs, ACIs and member lists. The tree runs from the domain through host, server group
 * and product down to the instance, and the fixture derives each DN from the one above it.
 * Registration takes two entries filled in memory, product and instance; the results are read back
 * through the server view under lower-case attribute names. The last test needs no directory and
 * calls serverGroupAcis alone with a table of flags.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "config_tree_support.h"
#include "directory/config_tree_acis.h"
#include "directory/ldap_entry.h"
#include "directory/server_registration.h"
#include "directory/server_registration_parts.h"
#include "directory_server.h"

namespace {

using dirtest::facts;
using Values = std::vector<std::string>;

// Replaces the first %s alone, and the template must hold one: otherwise find returns npos and
// replace throws std::out_of_range.
std::string filled(const char* aciTemplate, const std::string& value) {
    std::string aci = aciTemplate;
    return aci.replace(aci.find("%s"), 2, value);
}

class RegistrationTest : public ::testing::Test {
protected:
    RegistrationTest() {
        product.addValue("objectclass", "vrApplication");
        product.addValue("cn", "Web Server");
        product.addValue("vrProductVersion", "6.1");
        product.addValue("vrNickName", "web");
        instance.addValue("objectclass", "velmoraServer");
        // The instance gets no cn here; registration takes web-1 from this ID and uses it for both
        // the DN and cn.
        instance.addValue("vrServerID", "web-1");
    }

    int registerInstance() {
        return registerServerInstance(&instance, &product, hostName.c_str(), serverRoot.c_str(), domain.dn().c_str());
    }

    /// The number of aci and uniquemember values of every entry of the registered tree.
    std::vector<size_t> counts() {
        // Ten numbers in a fixed order, two for each DN, so two snapshots compare with a plain ==.
        // An absent attribute counts as 0. After a first registration the last eight are 1, 1 for
        // the host, 2, 1 for the group, 1, 1 for the product and 2, 2 for the instance.
        std::vector<size_t> sizes;
        for (const std::string& dn : {domain.dn(), host, group, productDn, instanceDn}) {
            dirtest::EntryValues values = server.read(dn);
            sizes.push_back(values["aci"].size());
            sizes.push_back(values["uniquemember"].size());
        }
        return sizes;
    }

    // Declaration order matters from here down: later initializers read the members above them.
    // Destruction runs backwards, so the two entries go before the session they were given, and
    // the subtree before the server view.
    dirtest::CountedPauses pauses;
    dirtest::ServerView server;
    dirtest::TestSubtree domain{server, facts().configSuffix, "Registry", {{"objectClass", "vrAdminDomain"}}};
    std::string hostName = domain.name() + ".host.example";
    // Parentheses are special in LDAP search filters, so a filter made from this path matches only
    // if they are escaped.
    std::string serverRoot = "/opt/velmora (" + domain.name() + ")";
    std::string host = "cn=" + hostName + "," + domain.dn();
    std::string group = "cn=Server Group," + host;
    std::string adminServer = "cn=admin-serv-" + domain.name() + ",cn=Administration Server," + group;
    std::string productDn = "cn=Web Server," + group;
    std::string instanceDn = "cn=web-1," + productDn;
    std::unique_ptr<LdapSession> root = dirtest::openRootSession();
    LdapEntry product{root.get()};
    LdapEntry instance{root.get()};
};

TEST_F(RegistrationTest, AFirstRegistrationBuildsHostGroupProductAndInstance) {
    ASSERT_EQ(registerInstance(), 0);

    // Exact equality also shows that the subtree's anonymous read ACI is gone: a registration that
    // creates the host replaces the domain's ACIs. This template takes the domain's bare name,
    // while those below take full DNs.
    EXPECT_EQ(server.read(domain.dn())["aci"], Values{filled(DEFAULT_KV_CONTAINER_ACI, domain.name())});
    EXPECT_TRUE(server.exists("ou=Global Preferences," + domain.dn()));

    dirtest::EntryValues stored = server.read(host);
    EXPECT_EQ(stored["serverhostname"], Values{hostName});
    EXPECT_EQ(stored["vrosversion"].size(), 1u);
    EXPECT_EQ(stored["vrhardwareplatform"].size(), 1u);
    EXPECT_EQ(stored["aci"], Values{filled(DEFAULT_HOST_ACI, host)});
    EXPECT_EQ(stored["uniquemember"], Values{group});

    stored = server.read(group);
    EXPECT_EQ(stored["vradmingroupname"], Values{"Server Group"});
    EXPECT_EQ(stored["vrconfigroot"], Values{serverRoot});
    EXPECT_EQ(stored["vrdirectoryinforef"], Values{"cn=UserDirectory,ou=Global Preferences," + domain.dn()});
    EXPECT_EQ(stored["vradminsiedn"], Values{adminServer});
    EXPECT_EQ(stored["aci"], (Values{filled(DEFAULT_ADMINGRP_ACI, group), filled(DEFAULT_ADMINGRP4_ACI, adminServer)}));
    EXPECT_EQ(stored["uniquemember"], Values{productDn});

    stored = server.read(productDn);
    EXPECT_EQ(stored["vrproductversion"], Values{"6.1"});
    EXPECT_EQ(stored["aci"], Values{filled(DEFAULT_PRODUCT_ACI, productDn)});
    EXPECT_EQ(stored["uniquemember"], Values{instanceDn});
    // The value depends on the clock, so the test asks only for exactly one.
    ASSERT_EQ(stored["installationtimestamp"].size(), 1u);

    stored = server.read(instanceDn);
    EXPECT_EQ(stored["serverhostname"], Values{hostName});
    EXPECT_EQ(stored["cn"], Values{"web-1"});
    EXPECT_EQ(stored["aci"], (Values{filled(DEFAULT_SIE_ACI_1, instanceDn), filled(DEFAULT_SIE_ACI_2, instanceDn)}));
    EXPECT_EQ(stored["uniquemember"], (Values{instanceDn, adminServer}));
    EXPECT_EQ(pauses.count(), 0);
}

TEST_F(RegistrationTest, ASecondRegistrationAddsNoAciOrMemberTwice) {
    ASSERT_EQ(registerInstance(), 0);
    std::vector<size_t> first = counts();

    // The second round uses new entries with the same names. Version 6.2 must overwrite 6.1 in
    // place, while the ACI and member counts stay equal and the same server root leads back to the
    // existing group instead of creating a second one.
    LdapEntry sameProduct(root.get());
    sameProduct.addValue("objectclass", "vrApplication");
    sameProduct.addValue("cn", "Web Server");
    sameProduct.addValue("vrProductVersion", "6.2");
    LdapEntry sameInstance(root.get());
    sameInstance.addValue("objectclass", "velmoraServer");
    sameInstance.addValue("vrServerID", "web-1");
    ASSERT_EQ(registerServerInstance(&sameInstance, &sameProduct, hostName.c_str(), serverRoot.c_str(),
                                     domain.dn().c_str()),
              0);
    EXPECT_EQ(counts(), first);
    EXPECT_EQ(server.read(productDn)["vrproductversion"], Values{"6.2"});
    EXPECT_FALSE(server.exists("cn=Server Group (2)," + host));
}

TEST_F(RegistrationTest, ANewServerRootGetsTheFirstFreeGroupName) {
    ASSERT_EQ(server.add(host, {{"objectClass", "vrHost"}, {"cn", hostName}, {"aci", dirtest::kAnonymousReadAci}}), 0);
    // Both groups belong to /opt/other, so neither matches serverRoot and a new group is needed.
    // The search for a name passes Server Group and Server Group (2), both taken, and settles on
    // Server Group (3).
    for (const char* name : {"Server Group", "Server Group (2)"}) {
        ASSERT_EQ(server.add("cn=" + std::string(name) + "," + host,
                             {{"objectClass", "vrAdminGroup"}, {"cn", name}, {"vrConfigRoot", "/opt/other"}}),
                  0);
    }
    ASSERT_EQ(registerInstance(), 0);
    std::string third = "cn=Server Group (3)," + host;
    EXPECT_EQ(server.read(third)["vrconfigroot"], Values{serverRoot});
    EXPECT_TRUE(server.exists("cn=web-1,cn=Web Server," + third));
    // The two older groups were added straight to the server, so the member list holds just the
    // group that registration added.
    EXPECT_EQ(server.read(host)["uniquemember"], Values{third});
    // The host was there: the domain keeps the ACIs it had.
    EXPECT_EQ(server.read(domain.dn())["aci"], Values{dirtest::kAnonymousReadAci});
}

TEST_F(RegistrationTest, AProductNamedOnlyByItsProductNameGetsItAsCn) {
    LdapEntry named(root.get());
    named.addValue("objectclass", "vrApplication");
    named.addValue("vrProductName", "Mail Server");
    named.addValue("vrProductVersion", "1.0");
    ASSERT_EQ(registerServerInstance(&instance, &named, hostName.c_str(), serverRoot.c_str(), domain.dn().c_str()),
              0);
    EXPECT_EQ(server.read("cn=Mail Server," + group)["cn"], Values{"Mail Server"});
}

TEST_F(RegistrationTest, RefusedEntriesWriteNothing) {
    // Each bad entry is paired with a valid partner, so the expected code has a single cause. The
    // last two differ: empty has a session but no attributes, unbound has an attribute but no
    // session.
    LdapEntry notAServer(root.get());
    notAServer.addValue("objectclass", "vrResourceRef");
    notAServer.addValue("vrServerID", "web-1");
    LdapEntry noId(root.get());
    noId.addValue("objectclass", "velmoraServer");
    LdapEntry noVersion(root.get());
    noVersion.addValue("objectclass", "vrApplication");
    noVersion.addValue("cn", "Web Server");
    LdapEntry empty(root.get());
    LdapEntry unbound(nullptr);
    unbound.addValue("cn", "Web Server");
    const struct {
        const char* name;
        LdapEntry* instance;
        LdapEntry* product;
        const char* domain;
        int code;
    } cases[] = {
        {"not a velmoraServer", &notAServer, &product, domain.dn().c_str(), DIRECTORY_NOT_SERVER_INSTANCE},
        {"no server ID", &noId, &product, domain.dn().c_str(), DIRECTORY_NOT_SERVER_INSTANCE},
        {"product without version", &instance, &noVersion, domain.dn().c_str(), DIRECTORY_NO_ATTRIBUTES},
        {"empty product", &instance, &empty, domain.dn().c_str(), DIRECTORY_NO_ATTRIBUTES},
        {"product without session", &instance, &unbound, domain.dn().c_str(), DIRECTORY_BAD_ARGUMENT},
        {"no domain", &instance, &product, nullptr, DIRECTORY_BAD_ARGUMENT},
        {"missing domain", &instance, &product, "NoSuchDomain", DIRECTORY_NO_ADMIN_DOMAIN},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(registerServerInstance(c.instance, c.product, hostName.c_str(), serverRoot.c_str(), c.domain),
                  c.code)
            << c.name;
    }
    // Checked once after the loop: if a case had created the host or the preferences entry before
    // failing, it would still be there.
    EXPECT_FALSE(server.exists(host));
    EXPECT_FALSE(server.exists("ou=Global Preferences," + domain.dn()));
}

TEST(ServerGroupAcis, AVersion4DirectoryGetsOnlyTheAdministrationServersAci) {
    const std::string group = "cn=Server Group,cn=h,o=VelmoraRoot";
    const std::string admin = "cn=admin-serv-h,cn=Administration Server," + group;
    const std::string both[] = {filled(DEFAULT_ADMINGRP_ACI, group), filled(DEFAULT_ADMINGRP4_ACI, admin)};
    const struct {
        const char* name;
        // The flags say, in order, that the directory is 4.x, that the group is new, and that the
        // administration server itself is being registered. The first drops the group's own ACI;
        // all three together drop the other ACI too and leave an empty list. For an existing group
        // the third flag does not have that effect: {true, false, true} still yields the
        // administration server's ACI.
        GroupAciChoice choice;
        Values acis;
    } cases[] = {
        {"current, new group", {false, true, false}, {both[0], both[1]}},
        {"current, existing group", {false, false, true}, {both[0], both[1]}},
        {"4.x, new group", {true, true, false}, {both[1]}},
        {"4.x, new group of the administration server", {true, true, true}, {}},
        {"4.x, existing group", {true, false, true}, {both[1]}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(serverGroupAcis(c.choice, group, admin), c.acis) << c.name;
    }
}

}  // namespace
