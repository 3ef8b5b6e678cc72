// Splitting, unescaping and looking up the elements of a request value.
#include "digestauth-plugin/request_parser.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <slapi-plugin.h>

namespace {

std::vector<std::string> elements(const char* text) {
    char** vector = string_to_vec(text);
    std::vector<std::string> found;
    for (char** element = vector; *element != nullptr; ++element) {
        found.emplace_back(*element);
    }
    freeStringVector(&vector);
    return found;
}

using Elements = std::vector<std::string>;

TEST(RequestParser, SplitAndUnescape) {
    const struct {
        const char* text;
        Elements expected;
    } cases[] = {
        {"user=a&realm=b", {"user=a", "realm=b"}},
        {"realm=b&user=a", {"realm=b", "user=a"}},
        {"&&user=a&&realm=b&", {"user=a", "realm=b"}},
        {"user=a+b&realm=a%20b", {"user=a b", "realm=a b"}},
        {"user=%41%61", {"user=Aa"}},
        {"user=x%", {"user=x%"}},                     // "%" in the last place stays
        {"user=x%4", {"user=x%4"}},                   // and in the second-to-last
        {"user=%", {"user=%"}},
        {"user=a%26realm=b", {"user=a&realm=b"}},     // an escaped "&" stays inside its element
        {"%75ser=a", {"user=a"}},                     // names are unescaped too
        {"user&realm&qop", {"user"}},                 // no "=": room for one element
        {"a=1&b&c&d", {"a=1", "b"}},                  // room for one more than the "=" count
        {"", {}},
        {nullptr, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(elements(c.text), c.expected) << '"' << (c.text ? c.text : "(null)") << '"';
    }
}

std::string lookup(const char* text, const char* name) {
    char** vector = string_to_vec(text);
    char* value = get_var(vector, name);
    std::string result = value != nullptr ? value : "(null)";
    slapi_ch_free(reinterpret_cast<void**>(&value));
    freeStringVector(&vector);
    return result;
}

TEST(RequestParser, ValueLookup) {
    const struct {
        const char* text;
        const char* name;
        const char* expected;
    } cases[] = {
        {"user=a&realm=b", "realm", "b"},
        {"user=a&user=b", "user", "a"},                // the first occurrence wins
        {"user=&user=b", "user", "(null)"},            // even when empty
        {"username=a&user=b", "user", "b"},            // the name must end at "="
        {"User=a", "user", "(null)"},                  // names are case-sensitive
        {"user", "user", "(null)"},
        {"realm=a=b", "realm", "a=b"},
        {"user=a", "nonce", "(null)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(lookup(c.text, c.name), c.expected) << '"' << c.text << "\" " << c.name;
    }
}

TEST(RequestParser, NewListHasRoomAndTerminator) {
    char** list = new_strlist(2);
    for (int i = 0; i <= 2; ++i) {
        EXPECT_EQ(list[i], nullptr);
    }
    freeStringVector(&list);
    EXPECT_EQ(list, nullptr);
}

}  // namespace
