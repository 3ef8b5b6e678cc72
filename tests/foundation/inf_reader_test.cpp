/*
 * Feeds small INF texts to the reader and checks the tree of sections, values and booleans that
 * comes out. Most tests go through parse, which hands a text in memory to parseInfText together
 * with a mode; those that need a real path load an InstallInfo instead. The KeyLine cases fix how
 * a single line splits in each mode, and the other tests cover bracket lines, line ends, duplicate
 * keys, long lines and paths that hold no readable file.
 */
#include <memory>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "foundation/inf_section.h"
#include "foundation/install_info.h"
#include "support/file_text.h"
#include "support/temp_dir.h"

namespace {

using testsupport::TempDir;
using testsupport::writeFile;

// Owns the tree: the deleter is freeInfSection, so the tree is released even when a failed ASSERT
// leaves the test early.
struct Parsed {
    std::unique_ptr<InfSection, void (*)(InfSection*)> root{nullptr, freeInfSection};
};

// The text is often a temporary that is gone by the time a test looks at the tree, so the tree
// must not point into it.
Parsed parse(const std::string& text, int mode) {
    Parsed parsed;
    parsed.root.reset(parseInfText(text.data(), text.size(), mode));
    return parsed;
}

struct KeyLineCase {
    int mode;
    const char* line;
    const char* name;   // expected single value name, or NULL
    const char* text;   // its text
    int boolean;        // -1: no boolean, else expected value of boolean `name`
};

// GoogleTest finds this by argument-dependent lookup and shows a case as, for example, "mode0_Key"
// and not as raw bytes.
void PrintTo(const KeyLineCase& c, std::ostream* out) {
    *out << "mode" << c.mode << "_" << (c.name ? c.name : "none");
}

class KeyLine : public ::testing::TestWithParam<KeyLineCase> {};

// Each branch also checks the other kind of entry, so a line that gives a boolean must not leave a
// value behind as well, and the reverse.
TEST_P(KeyLine, GivesTheExpectedEntry) {
    const KeyLineCase& c = GetParam();
    Parsed parsed = parse(std::string(c.line) + "\n", c.mode);
    InfSection* root = parsed.root.get();
    if (c.boolean >= 0) {
        ASSERT_EQ(root->boolNames.size(), 1u);
        EXPECT_STREQ(root->boolNames[0], c.name);
        EXPECT_EQ(root->boolValues[0], c.boolean);
        EXPECT_TRUE(root->valueNames.empty());
    } else if (c.name) {
        ASSERT_EQ(root->valueNames.size(), 1u);
        EXPECT_STREQ(root->valueNames[0], c.name);
        EXPECT_STREQ(root->valueTexts[0], c.text);
        EXPECT_TRUE(root->boolNames.empty());
    } else {
        EXPECT_TRUE(root->valueNames.empty());
        EXPECT_TRUE(root->boolNames.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, KeyLine, ::testing::Values(
    KeyLineCase{0, "Key=Value", "Key", "Value", -1},
    KeyLineCase{0, "Key = Value", "Key", "Value", -1},
    KeyLineCase{0, "Key:Value", "Key", "Value", -1},
    KeyLineCase{0, "Key   Value", "Key", "Value", -1},
    KeyLineCase{0, "\tKey\t \tValue with  blanks \t", "Key", "Value with  blanks", -1},
    KeyLineCase{0, "Key", "Key", "", -1},
    KeyLineCase{0, "Key?TRUE", "Key", nullptr, 1},
    KeyLineCase{0, "Key?yes", "Key", nullptr, 0},
    KeyLineCase{0, "  # x", "#", "x", -1},
    KeyLineCase{0, "# x", nullptr, nullptr, -1},
    KeyLineCase{0, "   \t ", nullptr, nullptr, -1},
    KeyLineCase{0, "=value", nullptr, nullptr, -1},
    KeyLineCase{0, "Url ldap://h:389/o=x", "Url", "ldap://h:389/o=x", -1},
    KeyLineCase{0, "Key \xe9t\xe9", "Key", "\xe9t\xe9", -1},
    KeyLineCase{1, "a: b", "a: b", "", -1},
    KeyLineCase{1, "a = b", "a", "b", -1},
    KeyLineCase{1, "Some Key ? x= y", "Some Key ? x", "y", -1},
    KeyLineCase{1, "F=   true", "F", "true", -1},
    KeyLineCase{2, "a = b", "a = b", "", -1},
    KeyLineCase{2, "a: b", "a", "b", -1},
    KeyLineCase{2, "ldapHost: h:389", "ldapHost", "h:389", -1}));

// A section is named by the first word in its brackets, so "[Web Server]" and "[Web]" give two
// sections called Web. "[general]" and the parenthesised name lead back to the root, which is why
// C and D are found there.
TEST(InfReader, BracketLinesChooseSections) {
    Parsed parsed = parse(
        "A 1\n"
        "[Web Server]\n"
        "B 2\n"
        "[general]\n"
        "C 3\n"
        "[(Latest-Installation-Date)]\n"
        "D 4\n"
        "[Web]\n"
        "E 5\n"
        "[ ]\n"
        "F 6\n",
        0);
    InfSection* root = parsed.root.get();
    ASSERT_EQ(root->sections.size(), 2u);
    EXPECT_STREQ(infSectionNameAt(root, 0), "Web");
    EXPECT_STREQ(infSectionNameAt(root, 1), "Web");
    EXPECT_STREQ(infGetValue(root, "C"), "3");
    EXPECT_STREQ(infGetValue(root, "D"), "4");
    EXPECT_STREQ(infGetValue(infSectionAt(root, 0), "B"), "2");
    // Looking up by name takes the last section of that name.
    EXPECT_STREQ(infGetValue(infFindSection(root, "web"), "E"), "5");
    // The blank brackets open no section, so F stays with the one that was current, the second
    // Web.
    EXPECT_STREQ(infGetValue(infFindSection(root, "web"), "F"), "6");
    EXPECT_EQ(infFindSection(root, "web")->mode, 0);
}

// A bracketed timestamp becomes the root's header and opens no section. Reading stops at the
// second one, so B never reaches the root.
TEST(InfReader, TimestampHeaderAndSecondStampEndsReading) {
    Parsed parsed = parse(
        "[Thu Mar  1 12:30:00 2001]\n"
        "A 1\n"
        "[Fri Mar  2 12:30:00 2001]\n"
        "B 2\n",
        0);
    EXPECT_STREQ(infGetHeader(parsed.root.get()), "Thu Mar  1 12:30:00 2001");
    EXPECT_STREQ(infGetValue(parsed.root.get(), "A"), "1");
    EXPECT_EQ(infGetValue(parsed.root.get(), "B"), nullptr);
}

TEST(InfReader, LastLineWithoutNewlineAndCrlfReadAlike) {
    Parsed plain = parse("A 1\n\n[S]\nB 2\n[T]\n", 0);
    // Here the last line has no line end at all, and a carriage return left on a name or text
    // would fail the comparisons below.
    Parsed crlf = parse("A 1\r\n\r\n[S]\r\nB 2\r\n[T]", 0);
    for (InfSection* root : {plain.root.get(), crlf.root.get()}) {
        EXPECT_STREQ(infGetValue(root, "A"), "1");
        ASSERT_EQ(root->sections.size(), 2u);
        EXPECT_STREQ(infSectionNameAt(root, 0), "S");
        EXPECT_STREQ(infSectionNameAt(root, 1), "T");
        EXPECT_STREQ(infGetValue(infSectionAt(root, 0), "B"), "2");
    }
}

TEST(InfReader, BracketLineWithoutClosingBracketNamesItsFirstWord) {
    Parsed parsed = parse("[S\r\nB 2\n", 0);
    ASSERT_EQ(parsed.root->sections.size(), 1u);
    EXPECT_STREQ(infSectionNameAt(parsed.root.get(), 0), "S");
}

// Lookup ignores case and takes the first entry of a name. setValue changes that entry in place,
// and removeValue takes away only that one, which brings "second" into view.
TEST(InfReader, DuplicateKeysAreKeptAndTheFirstWins) {
    InstallInfo doc;
    {
        // The directory's scope ends before the checks, so they depend only on what load kept in
        // memory.
        TempDir dir;
        writeFile(dir.file("d.inf"), "K first\nK second\n");
        doc.load(dir.file("d.inf").c_str());
    }
    EXPECT_EQ(doc.valueCount(), 2);
    EXPECT_STREQ(doc.getValue("k"), "first");
    doc.setValue("K", "changed");
    EXPECT_STREQ(doc.valueNameAt(0), "K");
    EXPECT_STREQ(doc.getValue("K"), "changed");
    doc.removeValue("K");
    EXPECT_STREQ(doc.getValue("K"), "second");
}

// The length goes well past a typical fixed line buffer. The Next line shows that reading resumes
// at the right place afterwards.
TEST(InfReader, VeryLongLineIsReadWhole) {
    std::string text(20000, 'x');
    Parsed parsed = parse("Long " + text + "\nNext 1\n", 0);
    EXPECT_EQ(std::string(infGetValue(parsed.root.get(), "Long")), text);
    EXPECT_STREQ(infGetValue(parsed.root.get(), "Next"), "1");
}

// The document remembers its path even though nothing could be read from it.
TEST(InfReader, MissingFileGivesEmptyDocument) {
    InstallInfo doc("/nonexistent/dir/file.inf");
    EXPECT_TRUE(doc.isEmpty());
    EXPECT_STREQ(doc.fileName(), "/nonexistent/dir/file.inf");
}

// Nothing waits on a FIFO without a writer or reads a device without end: such a path
// reads as an empty document at once.
TEST(InfReader, WhatIsNoRegularFileReadsAsEmptyAtOnce) {
    TempDir dir;
    std::string fifo = dir.file("fifo.inf");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    alarm(20);  // a reader that waits ends the test instead of hanging it
    // The directory is the third kind of path: it can be opened like a file, but reading from it
    // fails.
    for (const std::string& path : {fifo, std::string("/dev/zero"), dir.path()}) {
        SCOPED_TRACE(path);
        InstallInfo doc(path.c_str());
        EXPECT_TRUE(doc.isEmpty());
    }
}

}  // namespace
