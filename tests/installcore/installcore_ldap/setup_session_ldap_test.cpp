// The session's URL and bind checks against the test directory server.
#include <gtest/gtest.h>

#include <string>

#include "directory_server.h"
#include "installcore/setup_session.h"

using dirtest::configUrl;
using dirtest::facts;
using dirtest::kDeadUrl;

// Each row pairs a URL with the exact text expected back, line breaks and indentation included; an
// empty message means that the URL passed. The rows cover a URL that works, one with the wrong
// scheme, and one of valid form whose server cannot be reached, so a format error and a connection
// error must stay distinct.
TEST(SetupSessionLdap, UrlCheckNamesWhatIsWrong) {
    struct Case {
        std::string url;
        std::string message;
    } cases[] = {
        {configUrl(), ""},
        {"http://127.0.0.1/o=VelmoraRoot", "The URL \"http://127.0.0.1/o=VelmoraRoot\" is not of valid format.\n"},
        {kDeadUrl,
         std::string("Cannot connect to URL \"") + kDeadUrl + "\".\n"
         "       The server may have been down. Please fix the problem\n"
         "       before proceeding with installation.\n"},
    };
    SetupSession session;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        VRString message = session.checkLdapUrl(c.url.c_str());
        // A null data() is turned into "" first, because building a std::string from a null
        // pointer is undefined.
        EXPECT_EQ(std::string(message.data() ? message.data() : ""), c.message);
    }
}

// The empty password gets its own message and is not reported as a wrong one: a simple bind with a
// DN and no password can succeed in LDAP as an unauthenticated bind, which proves nothing about
// the user.
TEST(SetupSessionLdap, BindCheckGivesTheMessageOfTheStatus) {
    struct Case {
        const char* name;
        std::string url;
        std::string user;
        std::string password;
        std::string message;
    } cases[] = {
        {"root DN", configUrl(), facts().rootDn, facts().rootPassword, ""},
        {"no password", configUrl(), facts().rootDn, "", "Invalid input.\n"},
        {"bad URL", "ldap:/nowhere%", facts().rootDn, "x", "Invalid URL \"ldap:/nowhere%\".\n"},
        {"wrong password", configUrl(), facts().rootDn, "wrong", "Insufficient authorization.\n"},
        {"unknown user ID", configUrl(), "nobody-here", "x",
         "Authentication failed. Either you have entered\n"
         "       an invalid user ID or password, or the directory server\n"
         "       is having some problem. Please check and re-enter.\n"},
        {"unreachable", kDeadUrl, facts().rootDn, "x",
         "Cannot connect to the specified directory server.\n"
         "       The server may be down. Check the server \n"
         "       to be sure it's running before proceeding \n"
         "       with installation.\n"},
    };
    // One session serves the whole table, so a failed bind must not change the answer for the row
    // after it.
    SetupSession session;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VRString message = session.checkLdapBind(c.url.c_str(), c.user.c_str(), c.password.c_str());
        EXPECT_EQ(std::string(message.data() ? message.data() : ""), c.message);
    }
}
