/*
 * Checks the text side of directory URLs and search filters, so no directory server has to run.
 * The FailoverUrl tests cut a combined URL into its primary URL and failover list and join them
 * again. The SessionUrl tests parse the same kind of text into host and port pairs, then use the
 * parsed servers to recognise referrals that point back to them. The FilterValue tests check the
 * escaping of values placed in a search filter.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "directory/failover_url.h"
#include "directory/ldap_filter.h"
#include "directory/ldap_status.h"
#include "directory/session_url.h"
#include "directory/user_directory_info.h"

namespace {

struct SplitCase {
    const char* combined;
    const char* primary;
    const char* failoverList;
};

TEST(FailoverUrl, SplitsAndJoinsTheCombinedForm) {
    const SplitCase cases[] = {
        {"ldap://h1:389 h2:390 h3:391/o=base", "ldap://h1:389/o=base", "h2:390 h3:391"},
        {"ldap://h1:389/o=base", "ldap://h1:389/o=base", ""},
        {"ldap://h1:389 h2:390", "ldap://h1:389", "h2:390"},
        // Blanks and "/" in the base DN belong to the base, not to the server list.
        {"ldap://h1:389/ou=People, o=Example", "ldap://h1:389/ou=People, o=Example", ""},
        {"ldap://h1:389 h2:390/ou=a/b, o=x", "ldap://h1:389/ou=a/b, o=x", "h2:390"},
    };
    for (const SplitCase& c : cases) {
        FailoverUrl url = splitFailoverUrl(c.combined);
        EXPECT_EQ(url.primary, c.primary) << c.combined;
        EXPECT_EQ(url.failoverList, c.failoverList) << c.combined;
        EXPECT_EQ(joinFailoverUrl(url.primary, url.failoverList), c.combined);
    }
}

// With no "/" after the host there is no base to insert the list before, so it goes to the end,
// even when the scheme is missing as in "h1".
TEST(FailoverUrl, JoinsAStoredUrlWithoutBase) {
    EXPECT_EQ(joinFailoverUrl("ldap://h1:389", "h2:390"), "ldap://h1:389 h2:390");
    EXPECT_EQ(joinFailoverUrl("h1", "h2:390"), "h1 h2:390");
}

struct UrlCase {
    const char* text;
    int code;
    std::vector<std::string> servers;  ///< "host:port"
};

TEST(SessionUrl, JudgesThePortFromTheTextAndTakesFailoverServers) {
    const UrlCase cases[] = {
        {"ldap://host.example:389/o=x", 0, {"host.example:389"}},
        {"ldap://host.example:1389", 0, {"host.example:1389"}},
        {"ldap://host.example/o=x", DIRECTORY_BAD_URL, {}},
        {"ldap://host.example:/o=x", DIRECTORY_BAD_URL, {}},
        {"http://host.example:389/o=x", DIRECTORY_BAD_URL, {}},
        {"host.example:389", DIRECTORY_BAD_URL, {}},
        {"ldap://h1:389 h2:390 h3/o=x", 0, {"h1:389", "h2:390", "h3:389"}},
        {"ldap://[::1]:3389/o=x", 0, {"::1:3389"}},
        {"ldap://[::1]/o=x", DIRECTORY_BAD_URL, {}},
    };
    for (const UrlCase& c : cases) {
        SessionUrl url;
        EXPECT_EQ(parseSessionUrl(c.text, &url), c.code) << c.text;
        std::vector<std::string> servers;
        for (const ServerAddress& server : url.servers) {
            servers.push_back(server.host + ":" + std::to_string(server.port));
        }
        EXPECT_EQ(servers, c.servers) << c.text;
    }
    SessionUrl url;
    EXPECT_EQ(parseSessionUrl(nullptr, &url), DIRECTORY_BAD_ARGUMENT);
}

TEST(SessionUrl, KnowsItsOwnServersInReferrals) {
    SessionUrl url;
    ASSERT_EQ(parseSessionUrl("ldap://h1.example:389 h2.example:390/o=x", &url), 0);
    EXPECT_EQ(serverUriList(url), "ldap://h1.example:389 ldap://h2.example:390");
    EXPECT_TRUE(namesSessionServer(url, "ldap://H2.Example:390/cn=a,o=x"));
    // A referral without a port counts as port 389, so it matches h1 but would not match h2, which
    // listens on 390.
    EXPECT_TRUE(namesSessionServer(url, "ldap://h1.example/o=x"));
    EXPECT_FALSE(namesSessionServer(url, "ldap://h1.example:391/o=x"));
    EXPECT_FALSE(namesSessionServer(url, "ldap://elsewhere.example:389/o=x"));
    EXPECT_FALSE(namesSessionServer(url, "not a url"));
}

TEST(FilterValue, EscapesTheFilterCharacters) {
    EXPECT_EQ(escapeFilterValue("plain"), "plain");
    EXPECT_EQ(escapeFilterValue("*()\\"), "\\2A\\28\\29\\5C");
    // The explicit length 3 carries the NUL byte into the string; built from the bare literal it
    // would end after "a".
    EXPECT_EQ(escapeFilterValue(std::string("a\0b", 3)), "a\\00b");
}

TEST(FilterValue, EscapesTheServerRootOfTheAdminGroupFilter) {
    // The caller owns the returned text and releases it with free. Only the server root is
    // escaped; the parentheses of the filter itself stay as they are.
    char* filter = adminGroupFilter("/opt/servers (old)*");
    ASSERT_NE(filter, nullptr);
    EXPECT_STREQ(filter, "(&(objectclass=vrAdminGroup)(vrConfigRoot=/opt/servers \\28old\\29\\2A))");
    free(filter);
    EXPECT_EQ(adminGroupFilter(nullptr), nullptr);
}

}  // namespace
