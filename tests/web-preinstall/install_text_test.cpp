/*
 * Feeds tables of short strings to the text helpers for URI escaping, base64 encoding, shell
 * characters and host names. Beyond the resulting text, it checks how far a buffer was written,
 * what null does and whether a result is a new allocation.
 */
#include <cstdlib>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "web-preinstall/install_shell.h"
#include "web-preinstall/install_text.h"

namespace {

// The size is the destination's whole capacity, counting the text already in it and the final
// zero. "abc%20d" has 7 characters and so needs 8; with 7 the result stops at "abc%20" and is -1.
struct EscapeCase {
    const char* before;
    const char* source;
    size_t size;
    const char* after;
    int result;
};

TEST(EscapeLdapUri, AppendsEscapedWithinTheDestination) {
    const EscapeCase cases[] = {
        {"ldap://h/", "a b", 64, "ldap://h/a%20b", 0},
        {"x", "", 64, "x", 0},
        {"", "\xE9-._/@Zz9", 64, "%E9-._/@Zz9", 0},
        {"", "%;,=", 64, "%25%3B%2C%3D", 0},
        // Cut at a whole escape, never past the end.
        {"ab", "c d", 6, "abc", -1},
        {"ab", "c d", 7, "abc%20", -1},
        {"ab", "c d", 8, "abc%20d", 0},
    };
    for (const EscapeCase& c : cases) {
        char destination[64] = {};
        strcpy(destination, c.before);
        // Fills everything after the initial text with a marker, so that a write at or past the
        // given size shows up in the loop below.
        memset(destination + strlen(c.before) + 1, 'Q', sizeof destination - strlen(c.before) - 1);
        EXPECT_EQ(escape_ldap_uri(destination, c.size, c.source), c.result) << c.source << " in " << c.size;
        EXPECT_STREQ(destination, c.after) << c.source << " in " << c.size;
        for (size_t i = c.size; i < sizeof destination; ++i) {
            ASSERT_EQ(destination[i], 'Q') << "written past " << c.size;
        }
    }
    char destination[8] = "x";
    EXPECT_EQ(escape_ldap_uri(destination, sizeof destination, nullptr), -1);
    EXPECT_EQ(escape_ldap_uri(nullptr, 8, "a"), -1);
    EXPECT_STREQ(destination, "x");
}

TEST(DoUuencode, PadsTheLastGroup) {
    const struct {
        const char* input;
        int count;
        const char* output;
    } cases[] = {
        {"M", 1, "TQ=="},
        {"Ma", 2, "TWE="},
        {"Man", 3, "TWFu"},
        {"\xff\xfe\x80", 3, "//6A"},
        {"", 0, ""},
        {"abc", -1, ""},
    };
    // The return value is the length without the final zero, and a negative count yields an empty
    // string. "M" is 01001101: its first six bits are 19, T, and the other two with four zeros are
    // 16, Q, followed by two padding signs.
    for (const auto& c : cases) {
        char output[16];
        EXPECT_EQ(do_uuencode(reinterpret_cast<const unsigned char*>(c.input), output, c.count),
                  static_cast<int>(strlen(c.output)));
        EXPECT_STREQ(output, c.output);
    }
    EXPECT_STREQ(installuuset, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/");
}

TEST(HasMetachars, FindsEveryShellCharacter) {
    EXPECT_EQ(httpconf_has_metachars("webcore"), 0);
    EXPECT_EQ(httpconf_has_metachars("web.core-1_2"), 0);
    EXPECT_EQ(httpconf_has_metachars(""), 0);
    EXPECT_EQ(httpconf_has_metachars(nullptr), 0);
    for (const char* c = SHELL_METACHARACTERS; *c; ++c) {
        EXPECT_EQ(httpconf_has_metachars((std::string("ab") + *c + "cd").c_str()), 1) << *c;
    }
    // Pins the number of characters, since the loop above would still pass if one were dropped
    // from the list.
    EXPECT_EQ(strlen(SHELL_METACHARACTERS), 23u);
}

TEST(MakevalidHostname, CutsToTheFirstLabelOnlyWhenTheDotComesFirst) {
    const struct {
        const char* host;
        const char* result;
        bool sameText;
    } cases[] = {
        {"webhost", "webhost", true},
        {"web host.example.com", "web host.example.com", true},
        {"web.example.com", "web.example.com", true},
        {"web.exa mple.com", "web", false},
        {"web.example.com/x", "web", false},
    };
    for (const auto& c : cases) {
        std::string host = c.host;
        char* result = httpconf_makevalid_hostname(host.data());
        EXPECT_STREQ(result, c.result);
        // The pointer tells who owns the result: the caller's own buffer when the name is kept, or
        // a separate allocation to free when it is cut. A blank before the first dot keeps the
        // name whole, while one after it cuts "web.exa mple.com" to "web".
        EXPECT_EQ(result == host.data(), c.sameText) << c.host;
        if (result != host.data()) {
            free(result);
        }
    }
}

}  // namespace
