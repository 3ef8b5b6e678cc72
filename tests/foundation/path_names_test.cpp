/*
 * Checks how paths are split into directory and last name, how separators are converted within a
 * limited buffer, and that the current directory is returned at any depth. The splitting tests are
 * tables that include null, empty and slash-only paths.
 */
#include <climits>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "foundation/path_names.h"
#include "support/temp_dir.h"
#include "returned_text.h"

namespace {

using foundationtest::text;

}  // namespace

// One trailing slash is dropped before the last name is cut off: "a/b/" gives "a", but "a/b//"
// still ends in a slash after that and gives "a/b". A path without a directory part gives ".".
TEST(PathNames, DirName) {
    struct Case {
        const char* path;
        const char* expected;
    } cases[] = {
        {nullptr, "."}, {"", "."},       {".", "."},       {"..", "."},     {"/", "/"},         {"a", "."},
        {"a/", "."},    {"a/b/", "a"},   {"/a", "/"},      {"/a/", "/"},    {"/a/b", "/a"},     {"a/b", "a"},
        {"//", "/"},    {"a/b//", "a/b"}, {"/a/b/c", "/a/b"}, {"./x", "."}, {"../x/y", "../x"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(text(dirName(c.path)), c.expected) << (c.path ? c.path : "(null)");
    }
}

// Unlike dirName, a trailing slash is not dropped, so "/a/b/" has an empty last name.
TEST(PathNames, BaseName) {
    struct Case {
        const char* path;
        const char* expected;
    } cases[] = {
        {"/a/b", "b"}, {"/a/b/", ""}, {"a", "a"}, {"/", ""}, {"", ""}, {nullptr, ""}, {"a/b.inf", "b.inf"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(text(baseName(c.path)), c.expected) << (c.path ? c.path : "(null)");
    }
}

TEST(PathNames, ConvertPathSeparators) {
    char output[32];
    EXPECT_EQ(convertPathSeparators("a/b\\c/", output, sizeof output, 1), 1);
    EXPECT_STREQ(output, "a\\b\\c\\");
    EXPECT_EQ(convertPathSeparators("a/b\\c/", output, sizeof output, 0), 1);
    EXPECT_STREQ(output, "a/b/c/");
    // Room for 4 means three characters and the terminator. The cut is not reported: the result is
    // still 1.
    EXPECT_EQ(convertPathSeparators("a/b/c", output, 4, 1), 1);
    EXPECT_STREQ(output, "a\\b");
    EXPECT_EQ(convertPathSeparators(nullptr, output, sizeof output, 0), 0);
}

TEST(PathNames, CurrentDirectoryOfAnyLength) {
    testsupport::TempDir dir;
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    EXPECT_EQ(text(currentDirectory()), dir.path());

    std::string deep = dir.path();
    std::string component(200, 'd');
    // Each round adds 201 characters, so a start of 20 ends at 623 after three rounds. Descending
    // one level at a time keeps every system call's argument short.
    while (deep.size() < 600) {
        deep += "/" + component;
        ASSERT_EQ(mkdir(component.c_str(), 0755), 0);
        ASSERT_EQ(chdir(component.c_str()), 0);
    }
    EXPECT_EQ(text(currentDirectory()), deep);
}
