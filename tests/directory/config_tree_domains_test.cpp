/*
 * Runs the administration domain operations against the real test server, and against a stub or a
 * closed port where a failure has to be forced. The fixtures create a domain of their own below
 * the configuration suffix, the library works on it through its session, and a separate root
 * connection reads back what was really stored. Anonymous and weakly privileged sessions then show
 * which rights the operations need. The domains must exist before the library is called, and their
 * destructors take them away again.
 */
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "config_tree_support.h"
#include "directory/config_tree_acis.h"
#include "directory/config_tree_domains.h"
#include "directory/ldap_dn.h"
#include "directory/ldap_entry.h"
#include "directory/user_directory_info.h"
#include "directory_server.h"
#include "foundation/library_memory.h"
#include "stub_ldap_server.h"

namespace {

using dirtest::facts;
using dirtest::openRootSession;
using dirtest::openSession;
using dirtest::ServerView;
using dirtest::TestSubtree;
using Values = std::vector<std::string>;

/// A text of the library, freed at the end.
struct LibraryText {
    // Build it in place from the library's result; a copy would free the same text twice.
    ~LibraryText() { freeString(text); }
    char* text;
};

TEST(FirstAdminDomain, GivesTheDecodedOuValueOfADomainBelowTheRoot) {
    ServerView server;
    // The comma in the value must not cut the name short.
    std::string name = dirtest::uniqueName("Sales, East");
    // makeRdn escapes the comma, while the ou attribute below holds the plain value, so the
    // decoded name and the DN text differ.
    std::string dn = makeRdn("ou", name) + "," + facts().configSuffix;
    ASSERT_EQ(server.add(dn, {{"objectClass", "vrAdminDomain"}, {"ou", name}, {"aci", dirtest::kAnonymousReadAci}}),
              0);

    // The first round binds as the root DN, the second is anonymous with user and password both
    // null; the ACI given to the domain lets that round see it.
    for (const char* user : {facts().rootDn.c_str(), static_cast<const char*>(nullptr)}) {
        const char* password = user ? facts().rootPassword.c_str() : nullptr;
        // Whichever domain the server lists first, its value names it again. Another
        // test's domain may go between the listing and the read: a few listings tell
        // that apart from a value that names nothing.
        std::string found;
        bool named = false;
        for (int listing = 0; listing < 5 && !named; ++listing) {
            LibraryText first{firstAdminDomain(facts().url.c_str(), user, password)};
            ASSERT_NE(first.text, nullptr);
            // Escaping the returned value again must lead to an existing entry. A name cut at its
            // comma, or returned still escaped, would give the DN of no entry.
            found = makeRdn("ou", first.text) + "," + facts().configSuffix;
            named = !server.read(found).empty();
        }
        EXPECT_TRUE(named) << found;
    }
    server.removeTree(dn);
}

TEST(FirstAdminDomain, GivesNullWhenTheDirectoryCannotBeRead) {
    EXPECT_EQ(firstAdminDomain(nullptr, nullptr, nullptr), nullptr);
    // A rejected bind gives null just like a missing URL, so the caller gets no reason for the
    // failure.
    EXPECT_EQ(firstAdminDomain(facts().url.c_str(), facts().rootDn.c_str(), "wrong password"), nullptr);
    std::string noPort = "ldap://127.0.0.1/" + facts().configSuffix;
    EXPECT_EQ(firstAdminDomain(noPort.c_str(), nullptr, nullptr), nullptr);
}

// The member order matters: domain keeps a reference to server, so server is built first and
// destroyed last. The session closes before the subtree is removed.
class AdminDomainTest : public ::testing::Test {
protected:
    std::string preferencesDn() const { return "ou=Global Preferences," + domain.dn(); }

    ServerView server;
    TestSubtree domain{server, facts().configSuffix, "Domain", {{"objectClass", "vrAdminDomain"}}};
    std::unique_ptr<LdapSession> root = openRootSession();
};

TEST_F(AdminDomainTest, ChecksTheRootSuffixAndTheDomain) {
    std::string missing = dirtest::uniqueName("NoSuchDomain");
    // The domain may be given as a DN or as a plain name below the root; both must reach the same
    // entry.
    const struct {
        const char* name;
        LdapSession* session;
        const char* domain;
        int code;
    } cases[] = {
        {"domain DN", root.get(), domain.dn().c_str(), 0},
        {"domain name below the root", root.get(), domain.name().c_str(), 0},
        {"missing domain", root.get(), missing.c_str(), DIRECTORY_NOT_FOUND},
        {"no domain", root.get(), nullptr, DIRECTORY_BAD_ARGUMENT},
        {"no session", nullptr, domain.name().c_str(), DIRECTORY_BAD_ARGUMENT},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(checkAdminDomain(c.session, c.domain), c.code) << c.name;
    }
    // This variant takes a URL instead of an open session and has to give the same codes.
    EXPECT_EQ(createSessionAndCheckDomain(facts().url.c_str(), domain.name().c_str()), 0);
    EXPECT_EQ(createSessionAndCheckDomain(facts().url.c_str(), missing.c_str()), DIRECTORY_NOT_FOUND);
}

TEST(AdminDomainChecks, AMissingRootSuffixIsToldApartFromAnUnreachableServer) {
    // The stub answers searches with no entries, so a session opens normally but the root suffix
    // cannot be found.
    StubLdapServer empty(StubLdapServer::Searches::answeredEmpty);
    std::string emptyUrl = "ldap://127.0.0.1:" + std::to_string(empty.port()) + "/";
    EXPECT_EQ(createSessionAndCheckDomain(emptyUrl.c_str(), "Domain"), DIRECTORY_NO_ROOT_SUFFIX);

    LdapStatus status;
    LdapSession session(&status, emptyUrl.c_str(), nullptr, nullptr, nullptr, nullptr);
    // The open has to succeed first, so that the codes below come from the searches and not from
    // the connection.
    ASSERT_EQ(status.code, 0);
    EXPECT_EQ(checkAdminDomain(&session, "Domain"), DIRECTORY_NO_ROOT_SUFFIX);
    // The missing root is reported ahead of the missing domain, which would be
    // DIRECTORY_NO_ADMIN_DOMAIN.
    EXPECT_EQ(ensureAdminDomain(&session, "Domain"), DIRECTORY_NO_ROOT_SUFFIX);

    dirtest::ClosedPort closed;
    std::string closedUrl = closed.url("");
    EXPECT_EQ(createSessionAndCheckDomain(closedUrl.c_str(), "Domain"), DIRECTORY_CANNOT_CONNECT);
}

TEST(AdminDomainChecks, AServerThatWentAwayIsReportedAsDown) {
    auto stub = std::make_unique<StubLdapServer>(StubLdapServer::Searches::answeredEmpty);
    std::string url = "ldap://127.0.0.1:" + std::to_string(stub->port()) + "/";
    LdapStatus status;
    LdapSession session(&status, url.c_str(), nullptr, nullptr, nullptr, nullptr);
    ASSERT_EQ(status.code, 0);
    // The server goes only after the session is open, so the check itself meets the broken
    // connection.
    stub.reset();
    // LDAP_SERVER_DOWN is a code of the client library, not a server's answer, so the expected
    // value passes through the library's own mapping.
    EXPECT_EQ(checkAdminDomain(&session, "Domain"), fromLibldapCode(LDAP_SERVER_DOWN));
}

TEST_F(AdminDomainTest, PreparesGlobalPreferencesWithExactlyTheLibrarysAcis) {
    // The vectors are compared in order, so a missing, additional or swapped ACI fails the test.
    const Values expected{DEFAULT_GLOBAL_PREFS_ACI, DEFAULT_GLOBAL_PREFS_BIND_ACI};
    ASSERT_EQ(ensureAdminDomain(root.get(), domain.dn().c_str()), 0);
    dirtest::EntryValues stored = server.read(preferencesDn());
    EXPECT_EQ(stored["aci"], expected);
    EXPECT_EQ(stored["description"], Values{"Default branch for Orvane Server Products Global Preferences"});
    // The write probe must not outlive the call.
    EXPECT_FALSE(server.exists("cn=Delete Me," + domain.dn()));

    LdapEntry extra(root.get());
    extra.addValue("aci", dirtest::kAnonymousReadAci);
    ASSERT_EQ(extra.modify(preferencesDn().c_str()).code, 0);
    // Two library ACIs plus the added one make three; without this check the next call might have
    // had nothing to remove.
    ASSERT_EQ(server.read(preferencesDn())["aci"].size(), 3u);
    // A plain name reaches the same domain; the other ACI goes.
    ASSERT_EQ(ensureAdminDomain(root.get(), domain.name().c_str()), 0);
    EXPECT_EQ(server.read(preferencesDn())["aci"], expected);
    // Calling it again on a finished entry succeeds and adds no second copy of the ACIs.
    EXPECT_EQ(ensureGlobalPreferences(root.get(), domain.dn().c_str()), 0);
    EXPECT_EQ(server.read(preferencesDn())["aci"], expected);

    std::string missing = dirtest::uniqueName("NoSuchDomain");
    // The same missing domain gives DIRECTORY_NOT_FOUND from checkAdminDomain, but its own code
    // here.
    EXPECT_EQ(ensureAdminDomain(root.get(), missing.c_str()), DIRECTORY_NO_ADMIN_DOMAIN);
    // The subtree's ACI lets anonymous users find the domain, so the refusal comes from the write
    // and not from the lookup.
    auto anonymous = openSession(nullptr, nullptr);
    EXPECT_EQ(ensureAdminDomain(anonymous.get(), domain.dn().c_str()), LDAP_INSUFFICIENT_ACCESS);
}

// With a null domain the library finds the ou=VelmoraServers container by itself, here one level
// below the test's domain. The last check proves that the domain above it was left alone.
TEST_F(AdminDomainTest, WithoutADomainTheSuiteServersContainerIsPrepared) {
    std::string container = "ou=VelmoraServers," + domain.dn();
    ASSERT_EQ(server.add(container, {{"objectClass", "organizationalUnit"}, {"ou", "VelmoraServers"}}), 0);
    ASSERT_EQ(ensureAdminDomain(root.get(), nullptr), 0);
    EXPECT_TRUE(server.exists("ou=Global Preferences," + container));
    EXPECT_FALSE(server.exists(preferencesDn()));
}

/// An administration domain without the tests' anonymous-read ACI, removed at the end.
struct PlainDomain {
    // TestSubtree would grant anonymous reading of all attributes below it, bind password
    // included, and so hide what the library's own ACIs allow. The members are initialized in
    // their order, so name is ready when dn is put together.
    explicit PlainDomain(ServerView& view) : server(view) {
        EXPECT_EQ(server.add(dn, {{"objectClass", "vrAdminDomain"}, {"ou", name}}), 0);
    }
    ~PlainDomain() { server.removeTree(dn); }

    ServerView& server;
    std::string name = dirtest::uniqueName("PlainDomain");
    std::string dn = "ou=" + name + "," + facts().configSuffix;
};

TEST(GlobalPreferencesAcis, OnlyBoundUsersReadTheUserDirectorysBindPassword) {
    ServerView server;
    PlainDomain domain(server);
    TestSubtree users(server, facts().userSuffix, "readers");
    std::string reader = dirtest::addPerson(server, users.dn(), users.name() + "reader", "reader-secret");
    std::unique_ptr<LdapSession> root = openRootSession();
    ASSERT_EQ(ensureGlobalPreferences(root.get(), domain.dn.c_str()), 0);
    ASSERT_EQ(createUserDirectoryInfo(root.get(), domain.dn.c_str(), "ldap://users.example:389/o=Example",
                                      "cn=binder,o=Example", "bind-secret"),
              0);
    std::string infoDn = "cn=UserDirectory, ou=Global Preferences, " + domain.dn;

    const struct {
        const char* name;
        std::unique_ptr<LdapSession> session;
        const char* password;
    } cases[] = {
        {"anonymous", openSession(nullptr, nullptr), nullptr},
        {"bound user", openSession(reader.c_str(), "reader-secret"), "bind-secret"},
    };
    for (const auto& c : cases) {
        LdapEntry info(c.session.get());
        // Both sessions can read the entry itself; only the password value is held back from the
        // anonymous one.
        ASSERT_EQ(info.retrieve(infoDn.c_str()).code, 0) << c.name;
        LibraryText url{info.getValue("vrDirectoryURL")};
        EXPECT_STREQ(url.text, "ldap://users.example:389/o=Example") << c.name;
        LibraryText password{info.getValue("vrBindPassword")};
        // For the anonymous case both sides are null, which EXPECT_STREQ accepts as equal.
        EXPECT_STREQ(password.text, c.password) << c.name;
    }
}

// The adder's DN goes into the ACI of the domain, so adder must stay declared before domain. That
// ACI grants add and nothing else, which separates the right to create a probe from the right to
// delete one.
class WriteProbeTest : public ::testing::Test {
protected:
    // This must name the same entry as the library's probe, or leaveProbe would not get in its
    // way.
    std::string probeDn() const { return "cn=Delete Me," + domain.dn(); }
    void leaveProbe() {
        ASSERT_EQ(server.add(probeDn(), {{"objectClass", "vrResourceRef"}, {"cn", "Delete Me"}}), 0);
    }

    ServerView server;
    TestSubtree users{server, facts().userSuffix, "probers"};
    std::string adder = dirtest::addPerson(server, users.dn(), users.name() + "adder", "adder-secret");
    TestSubtree domain{server,
                       facts().configSuffix,
                       "ProbeDomain",
                       {{"aci", "(targetattr=\"*\")(version 3.0; acl \"adders\"; allow (add) userdn=\"ldap:///" +
                                    adder + "\";)"}}};
};

TEST_F(WriteProbeTest, ProvesWriteAccessAndRemovesItsProbe) {
    auto root = openRootSession();
    EXPECT_EQ(testWriteAccess(root.get(), domain.dn().c_str()), 0);
    EXPECT_FALSE(server.exists(probeDn()));

    // The root DN may delete the leftover, so an old probe does not stop the test of its access.
    leaveProbe();
    EXPECT_EQ(testWriteAccess(root.get(), domain.dn().c_str()), 0);
    EXPECT_FALSE(server.exists(probeDn()));

    auto anonymous = openSession(nullptr, nullptr);
    EXPECT_EQ(testWriteAccess(anonymous.get(), domain.dn().c_str()), LDAP_INSUFFICIENT_ACCESS);
    EXPECT_EQ(testWriteAccess(nullptr, domain.dn().c_str()), DIRECTORY_BAD_ARGUMENT);
}

// The old probe may be someone else's: a user who cannot remove it has not proved anything.
TEST_F(WriteProbeTest, AProbeLeftBehindIsNoProofForAUserWhoCannotRemoveIt) {
    leaveProbe();
    auto session = openSession(adder.c_str(), "adder-secret");
    // The result is the error of the add itself: the adder may create entries here but cannot
    // delete the old one.
    EXPECT_EQ(testWriteAccess(session.get(), domain.dn().c_str()), LDAP_ALREADY_EXISTS);
    EXPECT_TRUE(server.exists(probeDn()));
}

}  // namespace
