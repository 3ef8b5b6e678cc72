/*
 * Runs the shell expression matcher over a table of texts and patterns, on a pattern that is
 * costly to match and on null arguments, and checks a bounded formatting function.
 */
#include "webcore/util.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Case {
    const char* text;
    const char* expression;
    int result;
};

// A result of 0 is a match, 1 is no match, and -1 is a malformed expression such as an unclosed
// bracket or a trailing backslash.
const Case cases[] = {
    {"index.html", "*.html", 0},
    {"index.htm", "*.html", 1},
    {"a.html", "?.html", 0},
    {"ab.html", "?.html", 1},
    {"Index.html", "*.HTML", 1},
    {"b7", "[a-c][0-9]", 0},
    {"d7", "[a-c][0-9]", 1},
    {"d7", "[^a-c]7", 0},
    {"a7", "[!a-c]7", 1},
    {"]", "[]]", 0},
    {"*", "\\*", 0},
    {"x", "\\*", 1},
    {"page.gif", "*.(gif|jpg)", 0},
    {"page.jpg", "*.(gif|jpg)", 0},
    {"page.png", "*.(gif|jpg)", 1},
    {"ab", "a|ab", 0},
    {"docs/a/b", "docs/(x|a/(b|c))", 0},
    {"", "", 0},
    {"", "*", 0},
    {"a", "", 1},
    {"abc", "(abc", -1},
    {"abc", "abc)", -1},
    {"abc", "[abc", -1},
    {"abc", "abc\\", -1},
};

}  // namespace

TEST(ShellExpression, MatchesTheTable) {
    for (const Case& c : cases) {
        EXPECT_EQ(c.result, INTshexp_cmp(c.text, c.expression)) << c.text << " against " << c.expression;
    }
}

TEST(ShellExpression, ManyStarsDoNotTakeExponentialTime) {
    std::string text(3000, 'a');
    std::string expression;
    for (int i = 0; i < 30; ++i) {
        expression += "*a";
    }
    // The text holds no b, so the match must fail. A matcher that retried each star at each
    // position would run through a huge number of combinations first.
    EXPECT_EQ(1, INTshexp_cmp(text.c_str(), (expression + "b").c_str()));
    EXPECT_EQ(0, INTshexp_cmp(text.c_str(), expression.c_str()));
}

TEST(ShellExpression, NullTextsDoNotMatch) {
    EXPECT_EQ(-1, INTshexp_cmp(nullptr, "*"));
    EXPECT_EQ(-1, INTshexp_cmp("a", nullptr));
}

TEST(BoundedFormat, CutsAndTerminates) {
    char buffer[8];
    // The return value is the full length, 3 + 1 + 8 = 12, while the buffer keeps 7 characters and
    // the terminator.
    EXPECT_EQ(12, INTutil_snprintf(buffer, sizeof buffer, "%s/%s", "dir", "zktstats"));
    EXPECT_STREQ("dir/zkt", buffer);
}
