/*
 * Runs the LDAP URL and name helpers over tables of inputs and expected texts, and checks the
 * pairing of the library's allocation and release functions. Most helpers return new text, which
 * is compared directly; decodePercent changes its argument in place and so gets a writable copy
 * first.
 */
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "foundation/ldap_url_text.h"
#include "foundation/library_memory.h"
#include "returned_text.h"

namespace {

using foundationtest::taken;

struct UrlCase {
    const char* input;
    const char* expected;
};

void expectAll(char* (*function)(const char*), const char* name, std::initializer_list<UrlCase> cases) {
    for (const UrlCase& c : cases) {
        // The null check is for the failure message: streaming a null char pointer is undefined.
        EXPECT_EQ(taken(function(c.input)), c.expected) << name << "(" << (c.input ? c.input : "(null)") << ")";
    }
}

std::string decoded(const char* text) {
    std::string copy = text;
    decodePercent(copy.data());
    // Built from c_str() to end at the new terminator: "a%41" becomes "aA", but the copy still has
    // its old size of 4.
    return copy.c_str();
}

}  // namespace

// What follows the host is replaced, or added if absent. Text without a scheme gives an empty
// result.
TEST(LdapUrlText, RootSuffixUrl) {
    expectAll(rootSuffixUrl, "rootSuffixUrl",
              {{"ldap://host:389/o=x", "ldap://host:389/o=VelmoraRoot"},
               {"ldap://host:389", "ldap://host:389/o=VelmoraRoot"},
               {"ldaps://host/ou=a, o=b", "ldaps://host/o=VelmoraRoot"},
               {"host:389/o=x", ""},
               {nullptr, "(null)"}});
}

TEST(LdapUrlText, ServerUrl) {
    expectAll(serverUrl, "serverUrl",
              {{"ldap://host:389/o=x", "ldap://host:389/"},
               {"ldap://host:389", "ldap://host:389/"},
               {"ldap://host:389/", "ldap://host:389/"},
               {"host", ""},
               {nullptr, "(null)"}});
}

// A comma marks the input as a DN, which comes back unchanged; a plain name is wrapped.
TEST(LdapUrlText, AdminDomainDN) {
    expectAll(adminDomainDN, "adminDomainDN",
              {{"example.com", "ou=example.com, o=VelmoraRoot"},
               {"ou=Example, o=VelmoraRoot", "ou=Example, o=VelmoraRoot"},
               {"a,b", "a,b"},
               {nullptr, "(null)"}});
}

// The result is the text between the first two separators, "=" or ",". With just one separator, as
// in "ou=Example", the whole input comes back.
TEST(LdapUrlText, FirstRdnValue) {
    expectAll(firstRdnValue, "firstRdnValue",
              {{"ou=Example, o=VelmoraRoot", "Example"},
               {"ou=Example,o=VelmoraRoot", "Example"},
               {"a=b=c", "b"},
               {"Example", "Example"},
               {"ou=Example", "ou=Example"},
               {",x,", "x"},
               {nullptr, "(null)"}});
}

TEST(LdapUrlText, DecodePercent) {
    struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"o=a%3Ab%2Fc", "o=a:b/c"}, {"%3a%2f", ":/"}, {"a%41", "aA"}, {"100%", "100%"}, {"%4", "%4"},
        {"plain", "plain"},         {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(decoded(c.text), c.expected) << c.text;
    }
    // Non-hex digits still use up the escape: x, one decoded byte and y make 3.
    EXPECT_EQ(decoded("x%zzy").size(), 3u);  // decoded without complaint
    decodePercent(nullptr);
}

// freeString releases memory from both copyString and allocMemory, and accepts null.
TEST(LibraryMemory, CopiesAreFreedWithFreeString) {
    char* copy = copyString("text");
    EXPECT_STREQ(copy, "text");
    freeString(copy);
    EXPECT_EQ(copyString(nullptr), nullptr);
    freeString(nullptr);
    void* memory = allocMemory(16);
    EXPECT_NE(memory, nullptr);
    freeString(static_cast<char*>(memory));
}
