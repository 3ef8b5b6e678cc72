/*
 * Checks a list of names separated by commas, where an entry may carry a version after a slash.
 * Lookup ignores case and accepts the whole entry or the part before its slash, and appending
 * relies on the same notion of equality to avoid duplicates.
 */
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "foundation/component_list.h"

namespace {

std::string appended(const char* list, const char* name) {
    // The result is the caller's to free, and it is null when there is no name to append; free
    // accepts null.
    char* result = appendToList(list, name);
    std::string text = result ? result : "(null)";
    free(result);
    return text;
}

}  // namespace

TEST(ComponentList, ContainsNameWholeOrBeforeItsSlash) {
    // "1.0" is not found in "a/1.0", because the part after the slash is no name, nor is "a" in
    // "ab". Blanks and empty entries around "y" do not hide it.
    struct Case {
        const char* list;
        const char* name;
        int expected;
    } cases[] = {
        {"a/1.0, B", "a", 1},   {"a/1.0, B", "b", 1},      {"a/1.0, B", "A/1.0", 1}, {"a/1.0, B", "c", 0},
        {"a/1.0, B", "1.0", 0}, {"slapd,admin", "ADMIN", 1}, {"  x ,, y  ", "y", 1},   {"ab", "a", 0},
        {"", "a", 0},           {nullptr, "a", 0},         {"a", nullptr, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(listContainsName(c.list, c.name), c.expected)
            << (c.list ? c.list : "(null)") << " / " << (c.name ? c.name : "(null)");
    }
}

TEST(ComponentList, AppendAddsOnlyMissingNames) {
    EXPECT_EQ(appended("a/1.0, B", "C"), "a/1.0, B,C");
    EXPECT_EQ(appended("a/1.0, B", "b"), "a/1.0, B");
    EXPECT_EQ(appended("", "C"), "C");
    EXPECT_EQ(appended(nullptr, "C"), "C");
    EXPECT_EQ(appended("a", nullptr), "(null)");
}
