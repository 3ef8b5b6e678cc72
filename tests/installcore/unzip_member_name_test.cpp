/*
 * Two tables pin down the path rules for extraction: how a member name is split into components or
 * refused, and whether a symbolic link's target stays below the extraction root.
 */
#include "installcore/unzip_member_name.h"

#include <gtest/gtest.h>

TEST(UnzipMemberName, SplitsNamesAndRefusesThoseThatLeaveTheTarget) {
    using V = MemberPath::Verdict;
    struct Case {
        const char* name;
        V verdict;
        // The components joined with slashes. A refused name must join to nothing, so a/../b
        // yields no partial path even though it would resolve to b.
        const char* joined;
    } cases[] = {
        {"a/b c.txt", V::ok, "a/b c.txt"},
        {"dir/", V::ok, "dir"},
        {"./a/./b//c", V::ok, "a/b/c"},
        {"a/b\x01\x7f\n.txt", V::ok, "a/b___.txt"},
        {"a..b/..c", V::ok, "a..b/..c"},
        {"./", V::empty, ""},
        {"", V::empty, ""},
        {"/abs", V::absolute, ""},
        {"//abs", V::absolute, ""},
        {"../x", V::climbsOut, ""},
        {"a/../../x", V::climbsOut, ""},
        {"a/../b", V::climbsOut, ""},
        {"a/..", V::climbsOut, ""},
    };
    for (const Case& c : cases) {
        MemberPath path = checkMemberName(c.name);
        EXPECT_EQ(path.verdict, c.verdict) << c.name;
        EXPECT_EQ(joinComponents(path.components, path.components.size()), c.joined) << c.name;
    }
}

TEST(UnzipMemberName, AcceptsOnlyLinksThatStayInside) {
    struct Case {
        const char* target;
        // How many directories below the root the link lies. Each leading ".." uses one up, so
        // ../../x passes at depth 2 and fails at depth 1.
        size_t depth;
        bool inside;
    } cases[] = {
        {"b", 0, true},
        {"bin/run", 0, true},
        {"./bin/./run", 0, true},
        {".", 0, true},
        {"../lib/x.so", 1, true},
        {"../../x", 2, true},
        {"..", 1, true},
        {"..", 0, false},
        {"../x", 0, false},
        {"../../x", 1, false},
        {"/etc/passwd", 5, false},
        {"", 0, false},
        {"a/../b", 3, false},    // ".." after a name goes through whatever that name is on disk
        {"x/../../..", 1, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(linkStaysInside(c.target, c.depth), c.inside) << c.target << " at depth " << c.depth;
    }
    // The explicit length keeps the NUL inside the view; without it the view would end after "a",
    // a plain relative name.
    EXPECT_FALSE(linkStaysInside(std::string_view("a\0b", 3), 0));
}
