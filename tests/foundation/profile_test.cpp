/*
 * Looks up strings and numbers in a small sectioned text file and expects the stored value or the
 * caller's default, then writes keys and compares the whole file text. Each test has its own
 * temporary directory, and returned strings pass through one helper that copies and frees them.
 */
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "foundation/profile.h"
#include "support/file_text.h"
#include "support/temp_dir.h"

namespace {

using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

std::string take(char* text) {
    std::string result = text ? text : "(null)";
    free(text);
    return result;
}

TEST(Profile, ReadsStringsAndNumbers) {
    TempDir dir;
    std::string path = dir.file("p.inf");
    writeFile(path, "[General]\nTop=   t\nCount=   42abc\n\n[Sect]\nKey=   v\n");
    EXPECT_EQ(take(getProfileString("General", "Top", "d", path.c_str())), "t");
    // Only "General" spelled so names the top level for strings.
    EXPECT_EQ(take(getProfileString("general", "Top", "d", path.c_str())), "d");
    EXPECT_EQ(take(getProfileString("sect", "key", nullptr, path.c_str())), "v");
    // A null default comes back as a null pointer, which take turns into "(null)".
    EXPECT_EQ(take(getProfileString("Sect", "Missing", nullptr, path.c_str())), "(null)");
    EXPECT_EQ(take(getProfileString("Nope", "Key", "d", path.c_str())), "d");
    // The number ends at the first character that is no digit, so 42abc gives 42.
    EXPECT_EQ(getProfileInt("GENERAL", "Count", 7, path.c_str()), 42);
    EXPECT_EQ(getProfileInt("Sect", "Missing", 7, path.c_str()), 7);
    EXPECT_EQ(take(getProfileString("General", "Top", "d", dir.file("none").c_str())), "d");
}

TEST(Profile, WritesInEqualsModeAndReportsFailure) {
    TempDir dir;
    std::string path = dir.file("p.inf");
    EXPECT_EQ(writeProfileString("general", "A", "1", path.c_str()), 1);
    EXPECT_EQ(writeProfileInt("Sect", "N", -3, path.c_str()), 1);
    // This replaces the -3 written before, so the file ends with one N line holding 4.
    EXPECT_EQ(writeProfileString("Sect", "N", "4", path.c_str()), 1);
    EXPECT_EQ(readFile(path), "[General]\nA=   1\n\n[Sect]\nN=   4\n");
    EXPECT_EQ(writeProfileString("General", "A", "1", dir.file("no/such/file").c_str()), 0);
}

}  // namespace
