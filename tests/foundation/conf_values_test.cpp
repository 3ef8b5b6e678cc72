/*
 * Checks the lookup of one value in a text file of keys and values. A line matches when it begins
 * with the key, the first match wins, and the value is what follows once delimiters and
 * surrounding blanks are gone. The integer reader is tested on top of the same kind of file, with
 * -1 for a missing key.
 */
#include <string>

#include <gtest/gtest.h>

#include "foundation/conf_values.h"
#include "foundation/library_memory.h"
#include "support/file_text.h"
#include "support/temp_dir.h"

namespace {

using testsupport::TempDir;
using testsupport::writeFile;

std::string valueIn(const std::string& path, const char* key, const char* delimiter) {
    char* value = readConfValue(key, delimiter, path.c_str());
    std::string text = value ? value : "(null)";
    // The value is library memory and goes back through freeString, not free.
    freeString(value);
    return text;
}

}  // namespace

TEST(ReadConfValue, FirstLineBeginningWithTheKey) {
    TempDir dir;
    std::string path = dir.file("conf");
    // The order of the lines matters: were AdminDomainX first, it would also match the shorter key
    // AdminDomain.
    writeFile(path,
              "AdminDomain:   example.com  \n"
              "AdminDomainX:other\n"
              "admnm  cn=Directory Manager\n"
              "key=a;b=c\n"
              "only,;,\n"
              "port 389x\n"
              "admnm second\n"
              "last value without a line break");
    // With "=;" the line "key=a;b=c" loses its leading = and ends at the semicolon, giving "a";
    // with no delimiter, or one that does not occur, the rest "=a;b=c" stays. A line of nothing
    // but delimiters gives an empty text, which is distinct from the null of a missing key.
    struct Case {
        const char* key;
        const char* delimiter;
        const char* expected;
    } cases[] = {
        {"AdminDomain", ":", "example.com"},
        {"AdminDomainX", ":", "other"},
        {"admnm", " ", "cn=Directory Manager"},
        {"admnm", nullptr, "cn=Directory Manager"},
        {"admnm", "", "cn=Directory Manager"},
        {"key", "=;", "a"},
        {"key", nullptr, "=a;b=c"},
        {"key", "#", "=a;b=c"},
        {"only", ",;", ""},
        {"last", " ", "value without a line break"},
        {"adminDomain", ":", "(null)"},
        {"missing", ":", "(null)"},
        {nullptr, ":", "(null)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(valueIn(path, c.key, c.delimiter), c.expected)
            << (c.key ? c.key : "(null)") << " / " << (c.delimiter ? c.delimiter : "(null)");
    }
}

TEST(ReadConfValue, KeyMatchesALineWithMoreTextAfterIt) {
    TempDir dir;
    writeFile(dir.file("conf"), "AdminDomainX: y\nAdminDomain: x\n");
    // The key is compared as a plain prefix, so the first line matches and its X becomes part of
    // the value.
    EXPECT_EQ(valueIn(dir.file("conf"), "AdminDomain", ":"), "X: y");
}

TEST(ReadConfValue, LinesOfAnyLength) {
    TempDir dir;
    std::string longValue(100000, 'v');
    // Both the line skipped and the line found are far longer than a usual line buffer; a piece of
    // either taken for a line of its own would spoil the result.
    writeFile(dir.file("conf"), std::string(70000, '#') + "\nlong " + longValue + "\n");
    EXPECT_EQ(valueIn(dir.file("conf"), "long", " "), longValue);
}

TEST(ReadConfValue, UnreadableFileGivesNull) {
    TempDir dir;
    EXPECT_EQ(valueIn(dir.file("missing"), "key", " "), "(null)");
    EXPECT_EQ(valueIn(dir.path(), "key", " "), "(null)");
    // Called directly, because valueIn takes its path as a std::string, which cannot be null.
    EXPECT_EQ(readConfValue("key", " ", nullptr), nullptr);
}

TEST(ReadConfInt, LeadingDecimalNumber) {
    TempDir dir;
    std::string path = dir.file("conf");
    writeFile(path, "port 389x\nnegative -12\nword abc\n");
    // Reading stops at the first character that is no digit, so "389x" gives 389 and "abc" gives
    // 0.
    EXPECT_EQ(readConfInt("port", " ", path.c_str()), 389);
    EXPECT_EQ(readConfInt("negative", " ", path.c_str()), -12);
    EXPECT_EQ(readConfInt("word", " ", path.c_str()), 0);
    EXPECT_EQ(readConfInt("missing", " ", path.c_str()), -1);
}
