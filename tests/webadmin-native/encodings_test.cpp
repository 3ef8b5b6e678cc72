/*
 * Tests the reading of "key separator value" lines into an Encodings list and the choice between
 * the server root's file and a built-in default. The line tests call the parsing functions
 * directly, read() runs the parser over a string in memory, and SupportedEncodings goes through
 * get_supported_encodings(), which finds its file by way of ORBISK_ROOT. That variable belongs to
 * the whole process, so each of those tests sets or unsets it before asking. Results are mostly
 * compared as the pairs that walk() collects.
 */
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "support/file_text.h"
#include "support/temp_dir.h"
#include "webadmin-native/encodings.h"

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

/// The pairs in file order, each value as a reader shows it.
Pairs walk(Encodings& encodings) {
    Pairs pairs;
    // next() has to be called before the first pair can be read. It moves the list's own cursor,
    // and name and value then describe the current pair.
    while (encodings.next()) {
        pairs.emplace_back(encodings.name, encodings.value);
    }
    return pairs;
}

// The stream reads straight from copy, which therefore lives until after fclose(). Empty text is
// not parsed, since fmemopen() may refuse a size of zero and return null.
Pairs read(const std::string& text, int* lines = nullptr) {
    std::string copy = text;
    FILE* stream = fmemopen(copy.data(), copy.size(), "r");
    Encodings encodings;
    int read = copy.empty() ? 0 : readEncodings(stream, encodings);
    if (stream) {
        fclose(stream);
    }
    if (lines) {
        *lines = read;
    }
    return walk(encodings);
}

TEST(EncodingsLines, LineFunctions) {
    char blanks[] = " \t x";
    char empty[] = "";
    EXPECT_STREQ(skipWhitespaces(blanks), "x");
    EXPECT_EQ(skipWhitespaces(empty), empty);
    EXPECT_EQ(skipWhitespaces(nullptr), nullptr);
    EXPECT_EQ(emptyLine(nullptr), 1);
    EXPECT_EQ(emptyLine(" \t\r\n"), 1);
    EXPECT_EQ(emptyLine(" x\n"), 0);
    EXPECT_EQ(commentLine("#x"), 1);
    EXPECT_EQ(commentLine("!x"), 1);
    // The comment mark counts in the first column only. This is why the indented "#not-a-comment"
    // line further down becomes a pair.
    EXPECT_EQ(commentLine(" #x"), 0);
    EXPECT_EQ(commentLine(nullptr), 0);
    EXPECT_EQ(isKeyValueSeparator('='), 1);
    EXPECT_EQ(isKeyValueSeparator(':'), 1);
    // A blank is no separator here, although getValue() also lets a blank end the key.
    EXPECT_EQ(isKeyValueSeparator(' '), 0);
}

TEST(EncodingsLines, KeyAndValueOfALine) {
    const struct {
        const char* line;
        const char* key;
        const char* value;  ///< NULL: the line holds only the key
    } cases[] = {
        {"ISO-8859-1   = Western\n", "ISO-8859-1", "Western"},
        {"UTF-8:Unicode (UTF-8)\n", "UTF-8", "Unicode (UTF-8)"},
        {"Shift_JIS Japanese\n", "Shift_JIS", "Japanese"},
        {"a = = b\n", "a", "= b"},
        {"a==b", "a", "=b"},
        {"a : b c \n", "a", "b c "},
        {"EUC-KR\n", "EUC-KR", ""},
        {"EUC-KR", "EUC-KR", nullptr},
        {"k=", "k", ""},
    };
    for (const auto& c : cases) {
        std::string line = c.line;
        // getValue() cuts the line in place: the buffer then holds just the key, and the result
        // points to the value. One separator is skipped together with the blanks around it, so "a
        // = = b" leaves "= b". A key ended by a line break has an empty value, one ended by the
        // end of the text has none.
        const char* value = getValue(line.data());
        EXPECT_STREQ(line.c_str(), c.key) << c.line;
        EXPECT_STREQ(value, c.value) << c.line;
    }
}

TEST(EncodingsFile, PairsInFileOrder) {
    int lines = 0;
    Pairs pairs = read("# comment\n! comment\nISO-8859-1   = Western\n\n \t\nUTF-8:Unicode (UTF-8)\n"
                       "  Shift_JIS Japanese\nEUC-KR\n   #not-a-comment = kept\nlast=no line break",
                       &lines);
    // Comments and blank lines are counted too: ten lines give six pairs. EUC-KR has no value and
    // shows its own name.
    EXPECT_EQ(lines, 10);
    EXPECT_EQ(pairs, (Pairs{{"ISO-8859-1", "Western"},
                            {"UTF-8", "Unicode (UTF-8)"},
                            {"Shift_JIS", "Japanese"},
                            {"EUC-KR", "EUC-KR"},
                            {"#not-a-comment", "kept"},
                            {"last", "no line break"}}));
}

TEST(EncodingsFile, TheRestOfAnOverlongLineIsNoPair) {
    std::string longValue(1500, 'v');
    Pairs pairs = read("long=" + longValue + "=tail\nnext=ok\n");
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_EQ(pairs[0].first, "long");
    // One read takes at most 1023 characters. "long=" uses 5 of them, which leaves 1018 for the
    // value; the rest is dropped although it contains an "=".
    EXPECT_EQ(pairs[0].second, std::string(1023 - 5, 'v'));
    EXPECT_EQ(pairs[1], (std::pair<std::string, std::string>{"next", "ok"}));
}

class SupportedEncodings : public ::testing::Test {
protected:
    Pairs supported() {
        // The caller owns the list. The pairs are copied out of it before it is deleted.
        Encodings* encodings = get_supported_encodings();
        EXPECT_NE(encodings, nullptr);
        Pairs pairs = walk(*encodings);
        delete encodings;
        return pairs;
    }

    void writeEncodingsFile(const std::string& text) {
        std::string dir = root_.file("bin/https/httpadmin/html");
        ASSERT_EQ(system(("mkdir -p '" + dir + "'").c_str()), 0);
        ASSERT_TRUE(testsupport::writeFile(dir + "/encodings.properties", text));
        setenv("ORBISK_ROOT", root_.path().c_str(), 1);
    }

    const Pairs defaultOnly{{"ISO-8859-1", "ISO-8859-1"}};
    testsupport::TempDir root_;
};

TEST_F(SupportedEncodings, ReadsTheServerRootsFile) {
    // FIXTURES_DIR must be set in the test's environment, as a string cannot be built from null.
    setenv("ORBISK_ROOT", (std::string(getenv("FIXTURES_DIR")) + "/webadmin-native/orbisk-root").c_str(), 1);
    Pairs pairs = supported();
    ASSERT_EQ(pairs.size(), 5u);
    EXPECT_EQ(pairs.front(), (std::pair<std::string, std::string>{"ISO-8859-1", "Western"}));
}

TEST_F(SupportedEncodings, WithoutAFileOnlyTheDefault) {
    unsetenv("ORBISK_ROOT");
    EXPECT_EQ(supported(), defaultOnly);
    // The root exists now, but it holds no encodings file yet.
    setenv("ORBISK_ROOT", root_.path().c_str(), 1);
    EXPECT_EQ(supported(), defaultOnly);
    setenv("ORBISK_ROOT", std::string(1000, 'r').c_str(), 1);  // the path would not fit
    EXPECT_EQ(supported(), defaultOnly);
}

TEST_F(SupportedEncodings, AnEmptyFileGivesTheDefault) {
    writeEncodingsFile("");
    EXPECT_EQ(supported(), defaultOnly);
    // A file with content but no pairs gives an empty list; the default stands in for an empty
    // file, not for an empty result.
    writeEncodingsFile("# only a comment\n");
    EXPECT_EQ(supported(), Pairs{});
}

// A file at its bound of distinct names, then one again: listed in file order, the first value
// of a name winning. (Its walk's time over the sizes is bench/module_files_bench's.)
TEST_F(SupportedEncodings, AFileAtItsBoundIsListedInFileOrderWithTheFirstValueOfAName) {
    // 262140 names of three bytes and a line break take 1048560 bytes. The repeated name adds 11,
    // so the file ends 5 bytes short of 2^20.
    const int names = (1 << 18) - 4;
    auto nameOf = [](int i) {
        // The index written as three base-128 digits, each moved up to 0x80 or above. The names
        // are thus distinct and hold no blank, separator or comment mark. Index 1 gives the bytes
        // 80 80 81.
        return std::string{char(0x80 + i / 16384), char(0x80 + i / 128 % 128), char(0x80 + i % 128)};
    };
    std::string text;
    for (int i = 0; i < names; ++i) {
        text += nameOf(i) + "\n";
    }
    text += nameOf(1) + "=second\n";
    writeEncodingsFile(text);
    std::unique_ptr<Encodings> encodings(get_supported_encodings());
    int pairs = 0;
    int differing = 0;
    while (encodings->next()) {
        // The first pair of the repeated name has no value, so the name shows for both.
        const std::string name = pairs < names ? nameOf(pairs) : nameOf(1);
        // Differences are counted and checked once at the end, which avoids an assertion for each
        // of the 262141 pairs.
        differing += encodings->name != name || encodings->value != name;
        ++pairs;
    }
    // The repeated name is still listed as a pair of its own, but with the value of its first
    // appearance and not "second".
    EXPECT_EQ(pairs, names + 1);
    EXPECT_EQ(differing, 0);
}

}  // namespace
