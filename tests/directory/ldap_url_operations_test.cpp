/*
 * Covers the free functions that take a directory URL, or a host and port, and do one job each:
 * split or encode a URL, try a bind, open a session, import a file. The parsing and encoding tests
 * need no server. The tests on UrlOperationsTest split the live server's URL into host and port
 * and work in their own subtree. The functions do not share one convention for results: the
 * parser, the bind test and createSessionOnHost answer 1 for success, while the import answers 0
 * for success or an error code.
 */
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "directory/ldap_url_operations.h"
#include "directory_server.h"
#include "foundation/library_memory.h"
#include "stub_ldap_server.h"
#include "support/file_text.h"
#include "support/temp_dir.h"

namespace {

using dirtest::facts;
using dirtest::ServerView;
using dirtest::TestSubtree;

// A null host or base means that the function must hand out a null pointer: EXPECT_STREQ treats
// null as equal to null only, not to "".
struct UrlCase {
    const char* url;
    int result;
    const char* host;
    int port;
    const char* base;
};

class ParseLdapUrl : public ::testing::TestWithParam<UrlCase> {};

TEST_P(ParseLdapUrl, HandsOutHostPortAndBase) {
    const UrlCase& expected = GetParam();
    // The outputs start with values that no row expects, so a malformed URL has to reset them to
    // null and 0 to pass. They also have to be replaced before freeString runs, since stale is an
    // array on the stack.
    char stale[] = "stale";
    char* host = stale;
    char* base = stale;
    int port = -1;
    EXPECT_EQ(parseLdapUrl(expected.url, &host, &port, &base), expected.result) << expected.url;
    EXPECT_STREQ(host, expected.host) << expected.url;
    EXPECT_EQ(port, expected.port) << expected.url;
    EXPECT_STREQ(base, expected.base) << expected.url;
    freeString(host);
    freeString(base);
}

// A lone slash after the port gives no base, just like no slash at all. Without a port the result
// is 389, and %20 in the base comes back as a blank. The last four rows lack the scheme, a slash,
// the ldap scheme and the host in turn.
INSTANTIATE_TEST_SUITE_P(
    Table, ParseLdapUrl,
    ::testing::Values(UrlCase{"ldap://dir.example.com:1389", 1, "dir.example.com", 1389, nullptr},
                      UrlCase{"ldap://dir.example.com:1389/", 1, "dir.example.com", 1389, nullptr},
                      UrlCase{"ldap://dir.example.com:1389/o=VelmoraRoot", 1, "dir.example.com", 1389, "o=VelmoraRoot"},
                      UrlCase{"ldap://dir.example.com/ou=a%20b,o=x", 1, "dir.example.com", 389, "ou=a b,o=x"},
                      UrlCase{"dir.example.com:1389", 0, nullptr, 0, nullptr},
                      UrlCase{"ldap:/dir.example.com:1389/o=x", 0, nullptr, 0, nullptr},
                      UrlCase{"http://dir.example.com:1389/o=x", 0, nullptr, 0, nullptr},
                      UrlCase{"ldap:///o=x", 0, nullptr, 0, nullptr}));

TEST(ParseLdapUrlWithoutUrl, LeavesTheOutputsAlone) {
    // A null URL differs from a malformed one: the outputs keep their values and are not reset.
    // The array can be compared by address because nothing may be allocated here. A null pointer
    // for the base output is accepted as well.
    char text[] = "kept";
    char* host = text;
    int port = 7;
    EXPECT_EQ(parseLdapUrl(nullptr, &host, &port, nullptr), 0);
    EXPECT_EQ(host, text);
    EXPECT_EQ(port, 7);
}

TEST(EncodeUrlDn, EscapesAllButDnCharacters) {
    // Equals signs and commas stay, as a DN is built from them. The rest is escaped byte by byte
    // in capital hex digits, so the two UTF-8 bytes of the last letter become %C3%A9. The caller
    // owns the result and releases it with freeString.
    std::unique_ptr<char, decltype(&freeString)> encoded(encodeUrlDn("ou=Sales Dept, o=X?y/%\xc3\xa9"), freeString);
    EXPECT_STREQ(encoded.get(), "ou=Sales%20Dept,%20o=X%3Fy%2F%25%C3%A9");
}

class UrlOperationsTest : public ::testing::Test {
protected:
    UrlOperationsTest() {
        std::string url = facts().url;
        size_t colon = url.rfind(':');
        host = url.substr(std::strlen("ldap://"), colon - std::strlen("ldap://"));
        port = std::atoi(url.c_str() + colon + 1);
    }

    std::string host;
    int port = 0;
    testsupport::TempDir dir;
    ServerView server;
    TestSubtree tree{server, facts().configSuffix, "urlops"};
};

TEST_F(UrlOperationsTest, BindTestNeedsConnectionBindAndBaseSearch) {
    // Success takes a connection, an accepted bind and an existing base. Null credentials bind
    // anonymously and pass, but an empty password with a DN fails and does not count as anonymous.
    // The missing base fails although the bind itself is good.
    const char* rootDn = facts().rootDn.c_str();
    const char* password = facts().rootPassword.c_str();
    EXPECT_EQ(testLdapBind(host.c_str(), port, tree.dn().c_str(), rootDn, password), 1);
    EXPECT_EQ(testLdapBind(host.c_str(), port, tree.dn().c_str(), nullptr, nullptr), 1);
    EXPECT_EQ(testLdapBind(host.c_str(), port, tree.dn().c_str(), rootDn, "wrong"), 0);
    EXPECT_EQ(testLdapBind(host.c_str(), port, tree.dn().c_str(), rootDn, ""), 0);
    EXPECT_EQ(testLdapBind(host.c_str(), port, tree.below("ou=missing").c_str(), rootDn, password), 0);
    EXPECT_EQ(testLdapBind(host.c_str(), 1, tree.dn().c_str(), rootDn, password), 0);
}

TEST(BindTestLimit, ASearchThatNeverCompletesGivesUpAtTheLimit) {
    StubLdapServer stub(StubLdapServer::Searches::neverAnswered);
    auto start = std::chrono::steady_clock::now();
    // The limit is one second; the check allows five so that a slow machine does not fail it. The
    // recorded bind shows that the wait was in the search and not earlier.
    EXPECT_EQ(testLdapBindWithin("127.0.0.1", stub.port(), "o=x", "cn=admin", "secret", 1), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    ASSERT_EQ(stub.binds().size(), 1u);
    EXPECT_EQ(stub.binds()[0].dn, "cn=admin");
}

TEST_F(UrlOperationsTest, SessionOnHostFindsAUserIdBelowABaseThatNeedsEncoding) {
    // In an LDAP URL a question mark ends the base and a blank is not allowed. Unencoded, the base
    // would break off after "ou=who" and ada would not be found.
    std::string people = tree.below("ou=who? the people");
    ASSERT_EQ(server.add(people, {{"objectClass", "organizationalUnit"}, {"ou", "who? the people"}}), 0);
    std::string person = "uid=ada," + people;
    ASSERT_EQ(server.add(person, {{"objectClass", "inetOrgPerson"}, {"uid", "ada"}, {"cn", "Ada"}, {"sn", "L"},
                                  {"userPassword", "s3cret"}}),
              0);
    // The user is both input and output, so it has to be a string from copyString that the
    // function can replace. The last argument asks for the DN in return: with 0 the ID stays
    // "ada", and with 1 it becomes the DN, but only if the bind succeeds. After the wrong password
    // it is still "ada", which the third call relies on.
    char* user = copyString("ada");
    EXPECT_EQ(createSessionOnHost(host.c_str(), port, people.c_str(), &user, "s3cret", 0), 1);
    EXPECT_STREQ(user, "ada");
    EXPECT_EQ(createSessionOnHost(host.c_str(), port, people.c_str(), &user, "wrong", 1), 0);
    EXPECT_STREQ(user, "ada");
    EXPECT_EQ(createSessionOnHost(host.c_str(), port, people.c_str(), &user, "s3cret", 1), 1);
    EXPECT_STREQ(user, person.c_str());
    freeString(user);
}

TEST_F(UrlOperationsTest, UpdatesOpenTheirOwnSessions) {
    std::string ldif = dir.file("app.ldif");
    // The record's DN is relative; the import puts it below the base, which gives the cn=app entry
    // looked up further down.
    ASSERT_TRUE(testsupport::writeFile(ldif, "dn: cn=app\nobjectClass: vrApplication\ncn: app\n"));
    const char* rootDn = facts().rootDn.c_str();
    const char* password = facts().rootPassword.c_str();
    std::string noPort = "ldap://" + host + "/";
    EXPECT_EQ(importLdifFile(noPort.c_str(), tree.dn().c_str(), rootDn, password, ldif.c_str()), 145);
    EXPECT_EQ(importLdifFile(facts().url.c_str(), tree.dn().c_str(), rootDn, "wrong", ldif.c_str()), 146);
    // This has to be checked before the import with the right password, which creates the entry.
    EXPECT_FALSE(server.exists(tree.below("cn=app")));
    EXPECT_EQ(importLdifFile(facts().url.c_str(), tree.dn().c_str(), rootDn, password, ldif.c_str()), 0);
    EXPECT_TRUE(server.exists(tree.below("cn=app")));

    EXPECT_EQ(updateSchemaFile(noPort.c_str(), rootDn, password, ldif.c_str()), 145);
    EXPECT_EQ(updateSchemaFile(facts().url.c_str(), rootDn, password, dir.file("missing").c_str()), 1);
}

}  // namespace
