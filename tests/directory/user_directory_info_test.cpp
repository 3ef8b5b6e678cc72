/*
 * Stores user directory settings in a test domain and reads them back by three routes: from the
 * domain, from a server entry through its configuration, and from the admin group of a server
 * root. The last two follow vrDirectoryInfoRef values to the entry that createUserDirectoryInfo
 * writes below Global Preferences, a parent the fixture creates before each test body. The final
 * test walks a chain of such references directly with followDirectoryInfoRef to pin down where it
 * stops.
 */
#include <cstdlib>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "directory/ldap_entry.h"
#include "directory/ldap_session.h"
#include "directory/user_directory_info.h"
#include "directory_server.h"

namespace {

using dirtest::facts;
using dirtest::ServerView;
using dirtest::TestSubtree;

/// The three out-texts of a reader, freed at the end.
struct DirectoryInfo {
    // The texts a reader returns belong to the caller and are released with free. Null is fine for
    // free, so outputs left unset need no care, but a pointer to any other storage has to be
    // cleared before this runs.
    ~DirectoryInfo() {
        std::free(url);
        std::free(bindDn);
        std::free(password);
    }
    std::string text(const char* value) const { return value ? value : "(null)"; }

    char* url = nullptr;
    char* bindDn = nullptr;
    char* password = nullptr;
};

class UserDirectoryInfoTest : public ::testing::Test {
protected:
    UserDirectoryInfoTest() {
        LdapStatus status;
        session = std::make_unique<LdapSession>(&status, facts().url.c_str(), facts().rootDn.c_str(),
                                                facts().rootPassword.c_str(), nullptr, nullptr);
        EXPECT_EQ(status.code, 0);
        // The settings entry goes directly below this one, and an LDAP add needs its parent to
        // exist.
        preferences = "ou=Global Preferences," + domain.dn();
        EXPECT_EQ(server.add(preferences, {{"objectClass", "organizationalUnit"}, {"ou", "Global Preferences"}}), 0);
    }

    std::string infoDn() const { return "cn=UserDirectory," + preferences; }

    ServerView server;
    TestSubtree domain{server, facts().configSuffix, "Domain", {{"objectClass", "vrAdminDomain"}}};
    std::string preferences;
    std::unique_ptr<LdapSession> session;
};

TEST_F(UserDirectoryInfoTest, StoresAFailoverListOfTwoServersAndReadsTheCombinedUrlBack) {
    // The first server stays in the stored URL together with the base DN, and the other two become
    // one space-separated list value. Reading puts the list back behind primary.example:389 and
    // ahead of the slash, which restores this exact text.
    const char* combined = "ldap://primary.example:389 second.example:390 third.example:391/ou=People, o=Example";
    ASSERT_EQ(createUserDirectoryInfo(session.get(), domain.dn().c_str(), combined, "cn=reader,o=Example", "pw"), 0);

    dirtest::EntryValues stored = server.read(infoDn());
    EXPECT_EQ(stored["vrdirectoryurl"], std::vector<std::string>{"ldap://primary.example:389/ou=People, o=Example"});
    EXPECT_EQ(stored["vrdirectoryfailoverlist"], std::vector<std::string>{"second.example:390 third.example:391"});
    EXPECT_EQ(stored["vrbinddn"], std::vector<std::string>{"cn=reader,o=Example"});
    EXPECT_EQ(stored["vrbindpassword"], std::vector<std::string>{"pw"});
    EXPECT_EQ(stored["cn"], std::vector<std::string>{"UserDirectory"});

    DirectoryInfo info;
    ASSERT_EQ(getUserDirectoryInfo(session.get(), domain.dn().c_str(), &info.url, &info.bindDn, &info.password), 0);
    EXPECT_STREQ(info.url, combined);
    EXPECT_STREQ(info.bindDn, "cn=reader,o=Example");
    EXPECT_STREQ(info.password, "pw");
}

TEST_F(UserDirectoryInfoTest, AUrlWithoutFailoverServersStaysAsItIs) {
    const char* url = "ldap://users.example:389/o=Example";
    // A plain domain name lies directly below the configuration root.
    ASSERT_EQ(createUserDirectoryInfo(session.get(), domain.name().c_str(), url, nullptr, "ignored"), 0);
    dirtest::EntryValues stored = server.read(infoDn());
    EXPECT_EQ(stored["vrdirectoryurl"], std::vector<std::string>{url});
    EXPECT_EQ(stored["vrdirectoryfailoverlist"], std::vector<std::string>{""});
    // Without a bind DN the password is dropped as well. The test uses count because indexing
    // would insert the missing name.
    EXPECT_EQ(stored.count("vrbinddn"), 0u);
    EXPECT_EQ(stored.count("vrbindpassword"), 0u);

    DirectoryInfo info;
    ASSERT_EQ(getUserDirectoryInfo(session.get(), domain.name().c_str(), &info.url, &info.bindDn, &info.password), 0);
    EXPECT_STREQ(info.url, url);
    EXPECT_EQ(info.bindDn, nullptr);
    EXPECT_EQ(info.password, nullptr);
}

TEST_F(UserDirectoryInfoTest, AnExistingEntryIsLeftAlone) {
    ASSERT_EQ(createUserDirectoryInfo(session.get(), domain.dn().c_str(), "ldap://a.example:389/o=A", nullptr, nullptr),
              0);
    // The call returns 0 although it changes nothing, so the code does not tell a caller whether
    // the new values were stored.
    EXPECT_EQ(createUserDirectoryInfo(session.get(), domain.dn().c_str(), "ldap://b.example:389/o=B", "cn=x", "y"), 0);
    EXPECT_EQ(server.read(infoDn())["vrdirectoryurl"], std::vector<std::string>{"ldap://a.example:389/o=A"});
}

TEST_F(UserDirectoryInfoTest, MissingArgumentsAndEntries) {
    EXPECT_EQ(createUserDirectoryInfo(nullptr, "d", "ldap://a:1/o=x", nullptr, nullptr), DIRECTORY_BAD_ARGUMENT);
    EXPECT_EQ(createUserDirectoryInfo(session.get(), nullptr, "ldap://a:1/o=x", nullptr, nullptr),
              DIRECTORY_BAD_ARGUMENT);
    EXPECT_EQ(createUserDirectoryInfo(session.get(), "d", nullptr, nullptr, nullptr), DIRECTORY_BAD_ARGUMENT);

    DirectoryInfo info;
    // Tells an output the reader left alone from one it set to null. The pointer has to be cleared
    // again before info is destroyed, because free must not be given an array on the stack.
    char sentinel[] = "untouched";
    info.bindDn = sentinel;
    // The URL output is required, and its absence is reported before the bind DN output is
    // touched.
    EXPECT_EQ(getUserDirectoryInfo(session.get(), "d", nullptr, &info.bindDn, nullptr), DIRECTORY_BAD_ARGUMENT);
    EXPECT_EQ(info.bindDn, sentinel);
    info.bindDn = nullptr;

    info.url = sentinel;
    // A null password output is accepted, so the code is that of the missing entry. Here the
    // outputs are reset before the failure: url goes from the sentinel to null.
    EXPECT_EQ(getUserDirectoryInfo(session.get(), domain.dn().c_str(), &info.url, &info.bindDn, nullptr),
              DIRECTORY_NOT_FOUND);
    EXPECT_EQ(info.url, nullptr);
    EXPECT_EQ(getServerUserDirectoryInfo(session.get(), nullptr, &info.url, nullptr, nullptr), DIRECTORY_BAD_ARGUMENT);
    EXPECT_EQ(getAdminGroupUserDirectoryInfo(session.get(), "d", "h", nullptr, &info.url, nullptr, nullptr),
              DIRECTORY_BAD_ARGUMENT);
}

TEST_F(UserDirectoryInfoTest, AServerReachesItsDomainsEntryThroughItsConfiguration) {
    ASSERT_EQ(createUserDirectoryInfo(session.get(), domain.dn().c_str(), "ldap://u.example:389 v.example:390/o=U",
                                      "cn=reader", "pw"),
              0);
    std::string serverDn = domain.below("cn=server");
    ASSERT_EQ(server.add(serverDn, {{"objectClass", "velmoraServer"}, {"cn", "server"}, {"vrServerID", "s1"}}), 0);
    // The server entry itself holds no reference; this child does. The reader goes from server to
    // configuration to the UserDirectory entry, then joins the failover server into the URL.
    ASSERT_EQ(server.add("cn=configuration," + serverDn, {{"objectClass", "vrDirectoryInfo"},
                                                          {"cn", "configuration"},
                                                          {"vrDirectoryInfoRef", infoDn()}}),
              0);
    DirectoryInfo info;
    ASSERT_EQ(getServerUserDirectoryInfo(session.get(), serverDn.c_str(), &info.url, &info.bindDn, &info.password), 0);
    EXPECT_STREQ(info.url, "ldap://u.example:389 v.example:390/o=U");
    EXPECT_STREQ(info.bindDn, "cn=reader");
    EXPECT_STREQ(info.password, "pw");
}

TEST_F(UserDirectoryInfoTest, TheAdminGroupOfAServerRootLeadsToTheUserDirectory) {
    ASSERT_EQ(createUserDirectoryInfo(session.get(), domain.dn().c_str(), "ldap://g.example:389/o=G", nullptr, nullptr),
              0);
    std::string host = domain.below("cn=host.example");
    ASSERT_EQ(server.add(host, {{"objectClass", "vrHost"}, {"cn", "host.example"}}), 0);
    // The reader is given the host and the server root but not the group's name, so vrConfigRoot
    // is what identifies the group. Its parentheses must match as plain text.
    ASSERT_EQ(server.add("cn=Server Group," + host, {{"objectClass", "vrAdminGroup"},
                                                     {"objectClass", "vrDirectoryInfo"},
                                                     {"cn", "Server Group"},
                                                     {"vrConfigRoot", "/opt/servers (1)"},
                                                     {"vrDirectoryInfoRef", infoDn()}}),
              0);
    DirectoryInfo info;
    EXPECT_EQ(getAdminGroupUserDirectoryInfo(session.get(), domain.dn().c_str(), "host.example", "/opt/servers (1)",
                                             &info.url, &info.bindDn, &info.password),
              0);
    EXPECT_STREQ(info.url, "ldap://g.example:389/o=G");

    DirectoryInfo none;
    // In an unescaped filter the star would match the rest of /opt/servers (1). Getting
    // DIRECTORY_NOT_FOUND shows that it is taken literally.
    EXPECT_EQ(getAdminGroupUserDirectoryInfo(session.get(), domain.dn().c_str(), "host.example", "/opt/servers*",
                                             &none.url, &none.bindDn, &none.password),
              DIRECTORY_NOT_FOUND);
    EXPECT_EQ(none.url, nullptr);
}

TEST_F(UserDirectoryInfoTest, FollowsAtMostThreeReferences) {
    // link1 -> link2 -> link3 -> target (which holds the URL); and a dead end.
    std::string target = domain.below("cn=target");
    ASSERT_EQ(server.add(target, {{"objectClass", "vrDirectoryInfo"},
                                  {"cn", "target"},
                                  {"vrDirectoryURL", "ldap://t.example:389/o=T"}}),
              0);
    // The chain is built from its end, since each link stores the DN of the entry after it: link3
    // gets target, link2 gets link3 and link1 gets link2.
    std::string next = target;
    for (const char* name : {"link3", "link2", "link1"}) {
        std::string dn = domain.below(std::string("cn=") + name);
        ASSERT_EQ(server.add(dn, {{"objectClass", "vrDirectoryInfo"}, {"cn", name}, {"vrDirectoryInfoRef", next}}), 0);
        next = dn;
    }
    std::string deadEnd = domain.below("cn=dead end");
    ASSERT_EQ(server.add(deadEnd, {{"objectClass", "vrDirectoryInfo"}, {"cn", "dead end"}}), 0);

    LdapEntry entry(session.get());
    // The starting entry counts as one of the three: link2, link3, target ends on the entry with
    // the URL.
    EXPECT_EQ(followDirectoryInfoRef(&entry, domain.below("cn=link2").c_str()), 0);
    EXPECT_STREQ(entry.dn(), target.c_str());
    // From link1 the three are link1, link2 and link3, so the walk stops one short of target. It
    // still returns 0, so success alone does not promise that the entry holds a URL.
    EXPECT_EQ(followDirectoryInfoRef(&entry, domain.below("cn=link1").c_str()), 0);
    EXPECT_STREQ(entry.dn(), domain.below("cn=link3").c_str());
    // An entry with neither a URL nor a reference gives the same code as a DN that does not exist.
    EXPECT_EQ(followDirectoryInfoRef(&entry, deadEnd.c_str()), DIRECTORY_NOT_FOUND);
    EXPECT_EQ(followDirectoryInfoRef(&entry, domain.below("cn=nothing").c_str()), DIRECTORY_NOT_FOUND);
    EXPECT_EQ(followDirectoryInfoRef(nullptr, target.c_str()), DIRECTORY_BAD_ARGUMENT);
}

}  // namespace
