/*
 * Opens LDAP sessions by URL and checks what each leaves behind: a status code, a bound DN and a
 * handle. Tests on the SessionTest fixture first write persons, domains or a referral to a live
 * directory through ServerView, then open the session against that data. The other tests use local
 * listeners that answer emptily, stay silent or refuse, which the live server cannot be made to
 * do. The status is passed by pointer and filled while the session is constructed, so each check
 * reads it right after. Several tables run verifyLdapUser on the same input, to hold it to the
 * same codes as the session.
 */
#include <string>

#include <gtest/gtest.h>

#include <unistd.h>

#include "directory/ldap_connection.h"
#include "directory/ldap_entry.h"
#include "directory/ldap_session.h"
#include "directory/ldap_url_operations.h"
#include "directory_server.h"
#include "stub_ldap_server.h"
#include "support/full_listener.h"
#include "support/silent_listener.h"

namespace {

using dirtest::addPerson;
using dirtest::ClosedPort;
using dirtest::facts;
using dirtest::ServerView;
using dirtest::TestSubtree;

// Returns the new DN so that calls can be nested: the result serves directly as the parent of the
// next entry. EXPECT_EQ is used because googletest's ASSERT macros need a function that returns
// void. A failed add therefore shows the DN and the test goes on.
std::string addContainer(ServerView& server, const std::string& parent, const std::string& name) {
    std::string dn = "ou=" + name + "," + parent;
    EXPECT_EQ(server.add(dn, {{"objectClass", "organizationalUnit"}, {"ou", name}}), 0) << dn;
    return dn;
}

/// An administration domain below the configuration root whose user directory is at url.
std::unique_ptr<TestSubtree> addDomain(ServerView& server, const std::string& prefix, const std::string& url) {
    // The entries form a chain that has to be written from the top down, since a directory server
    // refuses an entry whose parent is missing: the domain, then ou=Global Preferences, then
    // cn=UserDirectory, which holds the URL.
    auto domain = std::make_unique<TestSubtree>(server, facts().configSuffix, prefix,
                                                dirtest::Attributes{{"objectClass", "vrAdminDomain"}});
    std::string preferences = addContainer(server, domain->dn(), "Global Preferences");
    // The root DN and password are stored next to the URL, as the credentials that go with this
    // user directory.
    EXPECT_EQ(server.add("cn=UserDirectory," + preferences, {{"objectClass", "top"},
                                                             {"objectClass", "vrDirectoryInfo"},
                                                             {"cn", "UserDirectory"},
                                                             {"vrDirectoryURL", url},
                                                             {"vrBindDN", facts().rootDn},
                                                             {"vrBindPassword", facts().rootPassword}}),
              0);
    return domain;
}

// Gives each test a connection to the server and a subtree of its own below the user suffix.
// Members are built in the order of declaration, and users takes server in its initializer, so
// server has to stay first.
class SessionTest : public ::testing::Test {
protected:
    ServerView server;
    TestSubtree users{server, facts().userSuffix, "binds"};
};

TEST_F(SessionTest, BindsByDnOrByUserId) {
    // The two twins share one user ID but sit in different containers with different passwords, so
    // only the password can tell which entry is meant. The last person's ID holds the characters
    // that have a meaning in an LDAP search filter: star, parentheses and backslash.
    std::string alice = addPerson(server, users.dn(), users.name() + "alice", "alice-secret");
    std::string twin1 = addPerson(server, addContainer(server, users.dn(), "one"), users.name() + "twin", "first");
    std::string twin2 = addPerson(server, addContainer(server, users.dn(), "two"), users.name() + "twin", "second");
    std::string odd = addPerson(server, users.dn(), users.name() + "p*(x)\\", "odd-secret");
    // One row per way to name the user. A boundDn of "" stands for a session that reports no bound
    // DN at all. An empty password must be refused as a bad argument and not sent, because LDAP
    // servers may take a DN with an empty password as an unauthenticated bind and report success.
    // With the ID "twin", "first" must bind twin1, "second" twin2, and "third" must fail as not
    // authorized rather than as not found.
    const struct {
        const char* name;
        std::string user;
        const char* password;
        int code;
        std::string boundDn;
    } cases[] = {
        {"DN", alice, "alice-secret", 0, alice},
        {"DN, wrong password", alice, "wrong", DIRECTORY_NOT_AUTHORIZED, ""},
        {"DN, empty password", alice, "", DIRECTORY_BAD_ARGUMENT, ""},
        {"DN, no password", alice, nullptr, DIRECTORY_BAD_ARGUMENT, ""},
        {"user ID found once", users.name() + "alice", "alice-secret", 0, alice},
        {"user ID, wrong password", users.name() + "alice", "wrong", DIRECTORY_NOT_AUTHORIZED, ""},
        {"user ID, empty password", users.name() + "alice", "", DIRECTORY_BAD_ARGUMENT, ""},
        {"user ID found twice, first password", users.name() + "twin", "first", 0, twin1},
        {"user ID found twice, second password", users.name() + "twin", "second", 0, twin2},
        {"user ID found twice, neither password", users.name() + "twin", "third", DIRECTORY_NOT_AUTHORIZED, ""},
        {"user ID not found", users.name() + "nobody", "x", DIRECTORY_NOT_FOUND, ""},
        {"filter characters match literally", users.name() + "p*(x)\\", "odd-secret", 0, odd},
        {"a star is no wildcard", "*", "alice-secret", DIRECTORY_NOT_FOUND, ""},
    };
    // The base is the users subtree. The twins lie one level further down, in ou=one and ou=two,
    // so the lookup of a user ID has to cover the whole subtree and not just its direct children.
    std::string url = facts().url + "/" + users.dn();
    for (const auto& c : cases) {
        LdapStatus status;
        LdapSession session(&status, url.c_str(), c.user.c_str(), c.password, nullptr, nullptr);
        EXPECT_EQ(status.code, c.code) << c.name;
        // boundDN() is null after a failure, and a std::string must not be built from a null
        // pointer, hence the test before the conversion.
        EXPECT_EQ(session.boundDN() ? std::string(session.boundDN()) : "", c.boundDn) << c.name;
        EXPECT_EQ(session.handle() != nullptr, c.code == 0) << c.name;
        // The one-call check has to agree with the session on each row, the argument errors
        // included.
        EXPECT_EQ(verifyLdapUser(url.c_str(), c.user.c_str(), c.password), c.code) << c.name;
    }
}

TEST_F(SessionTest, FindsAUserIdInTheSecondDomainsUserDirectory) {
    std::string empty = addContainer(server, users.dn(), "empty");
    std::string people = addContainer(server, users.dn(), "people");
    std::string carol = addPerson(server, people, users.name() + "carol", "carol-secret");
    // The session is opened on the configuration suffix, while carol lies below the user suffix.
    // She can be reached only through the URL stored in DomainB, because DomainA points to a
    // container without persons. An empty result from one domain must therefore not end the
    // lookup.
    auto first = addDomain(server, "DomainA", facts().url + "/" + empty);
    auto second = addDomain(server, "DomainB", facts().url + "/" + people);

    std::string configUrl = facts().url + "/" + facts().configSuffix;
    LdapStatus status;
    // The first pair of credentials is the user's, the last pair the root's. The checks below make
    // sure that the session ends up bound as carol with her own password and does not keep the
    // root identity.
    LdapSession session(&status, configUrl.c_str(), (users.name() + "carol").c_str(), "carol-secret",
                        facts().rootDn.c_str(), facts().rootPassword.c_str());
    EXPECT_EQ(status.code, 0);
    EXPECT_STREQ(session.boundDN(), carol.c_str());
    EXPECT_STREQ(session.boundPassword(), "carol-secret");

    // The same status object is used again and still holds the 0 of the session above, so the
    // failure has to overwrite it.
    LdapSession wrong(&status, configUrl.c_str(), (users.name() + "carol").c_str(), "wrong",
                      facts().rootDn.c_str(), facts().rootPassword.c_str());
    EXPECT_NE(status.code, 0);
    EXPECT_EQ(wrong.handle(), nullptr);
}

TEST_F(SessionTest, AUserDirectoryInTheConfigurationTreeDoesNotFallBackAgain) {
    // The domain's user directory is the very tree in which the domain is stored. A lookup that
    // started over for each user directory it came to would meet this domain again and never end.
    // The user does not exist, so no match can cut the lookup short either.
    auto loop = addDomain(server, "DomainLoop", facts().url + "/" + facts().configSuffix);
    std::string configUrl = facts().url + "/" + facts().configSuffix;
    LdapStatus status;
    LdapSession session(&status, configUrl.c_str(), (users.name() + "nobody").c_str(), "x",
                        facts().rootDn.c_str(), facts().rootPassword.c_str());
    EXPECT_NE(status.code, 0);
    EXPECT_EQ(session.boundDN(), nullptr);
}

TEST_F(SessionTest, AnonymousSessionReadsTheServerVersion) {
    LdapStatus status;
    LdapSession session(&status, facts().url.c_str(), nullptr, nullptr, nullptr, nullptr);
    // These two checks are ASSERTs because the lines after them build a string from
    // serverVersion(), which needs an open session and a pointer that is not null.
    ASSERT_EQ(status.code, 0);
    ASSERT_NE(session.serverVersion(), nullptr);
    std::string version = session.serverVersion();
    EXPECT_FALSE(version.empty());
    // find_first_not_of gives npos when the text holds nothing but digits and dots: "4.0" passes,
    // while "v4.0" would give position 0 and fail.
    EXPECT_EQ(version.find_first_not_of("0123456789."), std::string::npos) << version;
    EXPECT_STREQ(session.host(), "127.0.0.1");
    // A URL without a path leaves the base null, not empty, and a session without a user has no
    // bound DN.
    EXPECT_EQ(session.baseDN(), nullptr);
    EXPECT_EQ(session.boundDN(), nullptr);
}

TEST_F(SessionTest, ReportsUrlAndConnectionFailures) {
    ClosedPort closed;
    // Both strings are named variables because the table keeps only their c_str() pointers, which
    // must stay valid until the loop is done.
    std::string noServer = "ldap://127.0.0.1:" + std::to_string(closed.port()) + "/o=x";
    // A session insists on a port in the URL. parseLdapUrl is more lenient and fills in 389 when
    // none is given.
    std::string noPort = "ldap://127.0.0.1/" + facts().configSuffix;
    const struct {
        const char* name;
        const char* url;
        int code;
    } cases[] = {
        {"no port", noPort.c_str(), DIRECTORY_BAD_URL},
        {"another scheme", "http://127.0.0.1:80/", DIRECTORY_BAD_URL},
        {"no URL", nullptr, DIRECTORY_BAD_ARGUMENT},
        {"nothing listens", noServer.c_str(), DIRECTORY_CANNOT_CONNECT},
        {"the server", facts().url.c_str(), 0},
    };
    for (const auto& c : cases) {
        LdapStatus status;
        LdapSession session(&status, c.url, nullptr, nullptr, nullptr, nullptr);
        EXPECT_EQ(status.code, c.code) << c.name;
        EXPECT_EQ(session.handle() != nullptr, c.code == 0) << c.name;
        // With neither user nor password the check comes down to an anonymous connection, so the
        // row with the live server must give 0.
        EXPECT_EQ(verifyLdapUser(c.url, nullptr, nullptr), c.code) << c.name;
    }
}

TEST(StubServerSession, AServerWithoutVersionIsVersion4) {
    // This stub answers searches without an entry, so the session learns no version from it and
    // has to fall back on "4.0".
    StubLdapServer stub(StubLdapServer::Searches::answeredEmpty);
    std::string url = "ldap://127.0.0.1:" + std::to_string(stub.port()) + "/o=x";
    LdapStatus status;
    LdapSession session(&status, url.c_str(), nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(status.code, 0);
    EXPECT_STREQ(session.serverVersion(), "4.0");
    EXPECT_EQ(session.port(), stub.port());
}

TEST(StubServerSession, TheVersionProbeGivesUpOnAServerThatNeverAnswersSearches) {
    StubLdapServer stub(StubLdapServer::Searches::neverAnswered);
    std::string url = "ldap://127.0.0.1:" + std::to_string(stub.port()) + "/o=x";
    // A short limit, so that the wait is one second rather than ten.
    setVersionProbeSeconds(1);
    LdapStatus status;
    LdapSession session(&status, url.c_str(), nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(status.code, 0);
    EXPECT_STREQ(session.serverVersion(), "4.0");
    // One bind with an empty DN shows that the session is anonymous and that the unanswered probe
    // did not make it bind a second time. The size is asserted because the next line reads element
    // 0.
    ASSERT_EQ(stub.binds().size(), 1u);
    EXPECT_EQ(stub.binds()[0].dn, "");
}

// A server that accepts connections and never answers, or never completes them, holds
// nothing up past the time limits; the session tells that wait from a refused connection.
TEST(SilentServer, EveryWayInGivesUpAtTheTimeLimit) {
    setLdapTimeLimits({1, 1});
    alarm(60);  // a call that waits for ever ends the test instead of hanging it
    testsupport::SilentListener silent;
    testsupport::FullListener full;
    ClosedPort closed;
    // In the first two rows the client has to run into its limit, while a closed port is refused
    // at once. All three give the same status code, so timedOut() is the one thing that separates
    // them.
    const struct {
        const char* name;
        int port;
        bool timedOut;
    } cases[] = {
        {"silent server", silent.port(), true},
        {"server that never completes the connection", full.port(), true},
        {"closed port", closed.port(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string url = "ldap://127.0.0.1:" + std::to_string(c.port) + "/o=x";
        // The two names take different routes: "cn=admin" is a DN and can be bound directly, while
        // "admin" is a user ID that has to be searched for first. Both routes need the limit.
        for (const char* user : {"cn=admin", "admin"}) {
            LdapStatus status;
            LdapSession session(&status, url.c_str(), user, "secret", nullptr, nullptr);
            EXPECT_EQ(status.code, DIRECTORY_CANNOT_CONNECT) << user;
            EXPECT_EQ(session.timedOut(), c.timedOut) << user;
            EXPECT_EQ(session.handle(), nullptr) << user;
        }
        EXPECT_EQ(verifyLdapUser(url.c_str(), nullptr, nullptr), DIRECTORY_CANNOT_CONNECT);
        // testLdapBind answers 1 for success and 0 for failure, so 0 means failed here, unlike the
        // status codes around it.
        EXPECT_EQ(testLdapBind("127.0.0.1", c.port, "o=x", "cn=admin", "secret"), 0);
        // The input is an empty file, so the code can only come from the failed connection and not
        // from a record.
        EXPECT_EQ(importLdifFile(url.c_str(), "o=x", "cn=admin", "secret", "/dev/null"), DIRECTORY_CANNOT_CONNECT);
        EXPECT_EQ(updateSchemaFile(url.c_str(), "cn=admin", "secret", "/dev/null"), DIRECTORY_CANNOT_CONNECT);
    }
}

// A search reference leads to another server (the stub, which finds nothing there): it
// gets the session's credentials only when it is one of the servers the session was opened on.
TEST_F(SessionTest, ReferralRebindsSendCredentialsOnlyToTheSessionsServers) {
    StubLdapServer stub(StubLdapServer::Searches::answeredEmpty);
    std::string stubHost = "127.0.0.1:" + std::to_string(stub.port());
    std::string referral = users.below("ou=elsewhere");
    // A search that meets an entry of class referral is answered with the address in its ref
    // attribute instead of the entry. The class extensibleObject is added so that the entry may
    // also carry ou.
    ASSERT_EQ(server.add(referral, {{"objectClass", "referral"},
                                    {"objectClass", "extensibleObject"},
                                    {"ou", "elsewhere"},
                                    {"ref", "ldap://" + stubHost + "/" + referral}}),
              0);
    // The first URL names two servers separated by a blank, with the base after the last one. That
    // makes the stub one of the session's servers, and the rebind carries the root DN and
    // password. The second URL leaves the stub out, so the reference is followed with an anonymous
    // bind, seen as an empty DN and password.
    const struct {
        const char* name;
        std::string url;
        std::string expectedDn;
        std::string expectedPassword;
    } cases[] = {
        {"stub among the session's servers", facts().url + " " + stubHost + "/" + users.dn(), facts().rootDn,
         facts().rootPassword},
        {"stub elsewhere", facts().url + "/" + users.dn(), "", ""},
    };
    for (const auto& c : cases) {
        LdapStatus status;
        LdapSession session(&status, c.url.c_str(), facts().rootDn.c_str(), facts().rootPassword.c_str(), nullptr,
                            nullptr);
        ASSERT_EQ(status.code, 0) << c.name;
        // One stub serves both rows and keeps its list of binds, so the count is taken relative to
        // this point. Following the reference must add exactly one bind, which is then the last in
        // the list.
        size_t before = stub.binds().size();
        LdapEntry entry(&session);
        // Not found is the expected end: the stub was asked and had no entry. The code alone does
        // not show which credentials it was sent, hence the look at its binds.
        EXPECT_EQ(entry.retrieve(referral.c_str()).code, DIRECTORY_NOT_FOUND) << c.name;
        std::vector<StubLdapServer::Bind> binds = stub.binds();
        ASSERT_EQ(binds.size(), before + 1) << c.name;
        EXPECT_EQ(binds.back().dn, c.expectedDn) << c.name;
        EXPECT_EQ(binds.back().password, c.expectedPassword) << c.name;
    }
}

}  // namespace
