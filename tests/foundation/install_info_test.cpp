/*
 * Checks InstallInfo as a whole document: editing values, lists and sections in memory, writing
 * them in three modes and reading them back. fillExample, savedText and readBack form the round
 * trip: a document is filled, saved, and its text loaded into a fresh document. Objects returned
 * by section are views that the caller owns but that work on the parent's tree, so a change made
 * through one shows in the others. The tests on save cover what happens to a file already at the
 * path: its permissions, its owner, a link in its place, and its content when the document is
 * refused.
 */
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "foundation/install_info.h"
#include "support/file_text.h"
#include "support/temp_dir.h"

namespace {

using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

/// The document of the format description: values, a list, a boolean and a section.
void fillExample(InstallInfo& doc) {
    doc.setValue("A", "x");
    doc.setValue("B", "y");
    doc.addListItem("L", "p");
    doc.addListItem("L", "q");
    infAppendBool(doc.root(), "F", "true");
    doc.setSectionValue("S", "C", "z");
}

// The file name is fixed, so a second call with the same directory replaces the first output; each
// caller gets the text itself and not the path.
std::string savedText(InstallInfo& doc, const TempDir& dir) {
    std::string path = dir.file("out.inf");
    EXPECT_EQ(doc.save(path.c_str()), 0);
    return readFile(path);
}

std::unique_ptr<InstallInfo> readBack(const std::string& text, int mode, const TempDir& dir) {
    std::string path = dir.file("in.inf");
    writeFile(path, text);
    auto doc = std::make_unique<InstallInfo>();
    // The mode has to be set before load, because it decides where the reader splits a line.
    doc->setMode(mode);
    doc->load(path.c_str());
    return doc;
}

struct WriteCase {
    int mode;
    const char* expected;
};

void PrintTo(const WriteCase& c, std::ostream* out) {
    *out << "mode" << c.mode;
}

class Writer : public ::testing::TestWithParam<WriteCase> {};

TEST_P(Writer, WritesEachModeAndReadsBack) {
    TempDir dir;
    InstallInfo doc;
    doc.setMode(GetParam().mode);
    fillExample(doc);
    std::string text = savedText(doc, dir);
    EXPECT_EQ(text, GetParam().expected);

    auto back = readBack(text, GetParam().mode, dir);
    EXPECT_STREQ(back->getValue("A"), "x");
    EXPECT_STREQ(back->getValue("B"), "y");
    // A list is written as one line, so it comes back as the plain value "p,q"; asking for its
    // size turns it into a list of two.
    EXPECT_EQ(back->listSize("L"), 2);
    EXPECT_STREQ(back->listItem("L", 1), "q");
    std::unique_ptr<InstallInfo> section(back->section("S"));
    ASSERT_NE(section, nullptr);
    EXPECT_STREQ(section->getValue("C"), "z");
}

// Mode 0 tells the kinds apart by what follows the name: blanks for a value, ':' for a list, '?'
// for a boolean. Modes 1 and 2 use '=' or ':' for all three. Only mode 1 puts "[General]" above
// the root's entries, and the reader takes that line back to the root.
INSTANTIATE_TEST_SUITE_P(Modes, Writer, ::testing::Values(
    WriteCase{0, "A   x\nB   y\nL:   p,q\nF?   true\n\n[S]\nC   z\n"},
    WriteCase{1, "[General]\nA=   x\nB=   y\nL=   p,q\nF=   true\n\n[S]\nC=   z\n"},
    WriteCase{2, "A:   x\nB:   y\nL:   p,q\nF:   true\n\n[S]\nC:   z\n"}));

// These modes write a boolean just like a value, so the reader can't tell them apart and F returns
// as text. The "TRUE" given here comes back in lower case.
TEST(InstallInfo, BooleansComeBackAsValuesInModesOneAndTwo) {
    TempDir dir;
    for (int mode : {1, 2}) {
        InstallInfo doc;
        doc.setMode(mode);
        infAppendBool(doc.root(), "F", "TRUE");
        auto back = readBack(savedText(doc, dir), mode, dir);
        EXPECT_STREQ(back->getValue("F"), "true") << "mode " << mode;
    }
}

// The line "Name=   v" from mode 1 splits at '=' in mode 0 too. The other way round fails to
// split: "Name   v" holds no '=', so mode 1 takes the whole line as a name with an empty text.
TEST(InstallInfo, CrossModeReading) {
    TempDir dir;
    InstallInfo equals;
    equals.setMode(1);
    equals.setValue("Name", "v");
    EXPECT_STREQ(readBack(savedText(equals, dir), 0, dir)->getValue("Name"), "v");

    InstallInfo blank;
    blank.setValue("Name", "v");
    auto back = readBack(savedText(blank, dir), 1, dir);
    EXPECT_STREQ(back->valueNameAt(0), "Name   v");
    EXPECT_STREQ(back->getValue("Name   v"), "");
}

// The "[General]" line is written only when something follows it.
TEST(InstallInfo, EmptyDocumentInModeOneWritesEmptyFile) {
    TempDir dir;
    InstallInfo doc;
    doc.setMode(1);
    EXPECT_EQ(savedText(doc, dir), "");
}

// "=x" is written as "A   =x", and the mode 0 reader skips the blanks and the '=' before it starts
// the text. Callers can't rely on such leading characters surviving a save in this mode.
TEST(InstallInfo, LeadingSeparatorAndBlanksOfAValueAreLostInModeZero) {
    TempDir dir;
    InstallInfo doc;
    doc.setValue("A", "=x");
    doc.setValue("B", "  y");
    auto back = readBack(savedText(doc, dir), 0, dir);
    EXPECT_STREQ(back->getValue("A"), "x");
    EXPECT_STREQ(back->getValue("B"), "y");
}

TEST(InstallInfo, PendingListConversion) {
    TempDir dir;
    auto doc = readBack("Components a, b, c\nDup a a, A\nTwice x\nTwice y\nNone  ,, \n", 0, dir);
    // hasList only looks, while listSize converts: the value is split into three items, the list
    // then exists, and the value is gone.
    EXPECT_EQ(doc->hasList("Components"), 0);
    EXPECT_EQ(doc->listSize("Components"), 3);
    EXPECT_EQ(doc->hasList("Components"), 1);
    EXPECT_EQ(doc->getValue("Components"), nullptr);

    // Blanks separate items as well as commas, so "a a, A" holds three items. They are equal when
    // case is ignored, and only the first is kept.
    EXPECT_EQ(doc->listSize("Dup"), 1);
    EXPECT_STREQ(doc->listItem("Dup", 0), "a");

    // Each call converts just the first value of the name. The first call takes x and leaves y
    // readable as a value; the second adds y to the same list.
    EXPECT_EQ(doc->listSize("Twice"), 1);
    EXPECT_STREQ(doc->getValue("Twice"), "y");
    EXPECT_EQ(doc->listSize("Twice"), 2);

    // Nothing but separators gives no item. The value is used up all the same, and no list is
    // made, so the count below is three.
    EXPECT_EQ(doc->listSize("None"), 0);
    EXPECT_EQ(doc->getValue("None"), nullptr);
    EXPECT_EQ(doc->listCount(), 3);
}

// List names and items are compared without regard to case, and the first spelling stays: "one"
// added through "l" is a duplicate of "One" in "L".
TEST(InstallInfo, ListOperations) {
    InstallInfo doc;
    doc.addListItem("L", "One");
    doc.addListItem("l", "one");
    doc.addListItem("L", "two");
    // Neither of these two calls adds anything: there is still one list, and it holds two items.
    doc.addListItem("", "x");
    doc.addListItem("L", static_cast<const char*>(nullptr));
    EXPECT_EQ(doc.listCount(), 1);
    EXPECT_EQ(doc.listContains("L", "TWO"), 1);
    EXPECT_EQ(doc.listContains("L", nullptr), 0);
    EXPECT_EQ(doc.listItem("L", 2), nullptr);

    // The copy is an array that ends with a null pointer. It belongs to the caller, who releases
    // it with freeList.
    char** copy = doc.getList("L");
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy[0], "One");
    EXPECT_STREQ(copy[1], "two");
    EXPECT_EQ(copy[2], nullptr);
    InstallInfo::freeList(copy);

    doc.removeListItem("L", "ONE");
    EXPECT_EQ(doc.listSize("L"), 1);
    doc.removeListItem("L", "two");
    // A list that lost its last item still exists and is counted, although getList returns null
    // for it. Only removeList takes it away.
    EXPECT_EQ(doc.getList("L"), nullptr);
    EXPECT_EQ(doc.listCount(), 1);
    doc.removeList("L");
    EXPECT_EQ(doc.listCount(), 0);
}

TEST(InstallInfo, EmptyVRStringLeavesTheValue) {
    InstallInfo doc;
    doc.setValue("K", "v");
    doc.setValue("K", VRString(""));
    EXPECT_STREQ(doc.getValue("K"), "v");
    doc.setValue("K", VRString("w"));
    EXPECT_STREQ(doc.getValue("K"), "w");
}

TEST(InstallInfo, NumbersAreFormatted) {
    InstallInfo doc;
    doc.setValue("L", -5L);
    // 4000000000 lies above 2147483647, the largest signed 32-bit number, so a conversion that
    // narrows or treats it as signed on the way would show here.
    doc.setValue("U", 4000000000UL);
    doc.setSectionValue("S", "N", 7L);
    EXPECT_STREQ(doc.getValue("L"), "-5");
    EXPECT_STREQ(doc.getValue("U"), "4000000000");
    std::unique_ptr<InstallInfo> s(doc.section("S"));
    EXPECT_STREQ(s->getValue("N"), "7");
}

// One call renames the value if there is one, otherwise the boolean, and turns to lists and
// sections only when neither exists. A list and a section of the same name are then renamed
// together.
TEST(InstallInfo, RenameKeyPrefersValueThenBooleanThenListsAndSections) {
    InstallInfo doc;
    doc.setValue("K", "v");
    infAppendBool(doc.root(), "K", "true");
    doc.renameKey("k", "N");
    EXPECT_STREQ(doc.getValue("N"), "v");
    // With a null item this reads the boolean of that name: 1 means true, and a missing one gives
    // -1, as the merge test without a name expects.
    EXPECT_EQ(infListContains(doc.root(), "K", nullptr), 1);
    doc.renameKey("K", "B");
    EXPECT_EQ(infListContains(doc.root(), "B", nullptr), 1);

    doc.addListItem("X", "i");
    doc.setSectionValue("X", "a", "1");
    doc.renameKey("X", "Y");
    EXPECT_EQ(doc.listSize("Y"), 1);
    std::unique_ptr<InstallInfo> view(doc.section("Y"));
    ASSERT_NE(view, nullptr);
    EXPECT_STREQ(view->name().data(), "Y");
}

TEST(InstallInfo, ViewsShareTheSection) {
    InstallInfo doc;
    std::unique_ptr<InstallInfo> view(doc.getOrCreateSection("S"));
    view->setValue("A", "1");
    std::unique_ptr<InstallInfo> again(doc.section("s"));
    EXPECT_STREQ(again->getValue("A"), "1");
    // A view found by name carries the name as it was asked for, while a view found by index
    // carries the stored spelling, "S".
    EXPECT_STREQ(again->name().data(), "s");
    std::unique_ptr<InstallInfo> byIndex(doc.section(0));
    EXPECT_STREQ(byIndex->name().data(), "S");
    EXPECT_EQ(doc.section(1), nullptr);
    EXPECT_EQ(doc.section("missing"), nullptr);
}

TEST(InstallInfo, MergeWithNameReplacesTheFirstSectionAtTheEnd) {
    InstallInfo doc;
    infAddSection(doc.root(), "S");
    infSetValue(doc.root()->sections[0].section, "old", "1");
    infAddSection(doc.root(), "T");
    // infAddSection does not look for an existing section of that name, so the document now holds
    // S, T, S.
    infSetValue(infAddSection(doc.root(), "S"), "second", "2");

    InstallInfo other;
    other.setValue("new", "3");
    other.setSectionValue("Inner", "deep", "4");
    // The first S goes away with its "old" value, and the content of other is added as a new S at
    // the end, nested section included: S, T, S becomes T, S, S. A lookup by name takes the last
    // one and so finds the merged section.
    doc.merge("S", &other);

    ASSERT_EQ(doc.sectionCount(), 3);
    EXPECT_STREQ(infSectionNameAt(doc.root(), 0), "T");
    EXPECT_STREQ(infGetValue(infSectionAt(doc.root(), 1), "second"), "2");
    std::unique_ptr<InstallInfo> merged(doc.section("S"));
    EXPECT_STREQ(merged->getValue("new"), "3");
    std::unique_ptr<InstallInfo> inner(merged->section("Inner"));
    EXPECT_STREQ(inner->getValue("deep"), "4");

    // Merging a view of the replaced section into its own place keeps its content.
    std::unique_ptr<InstallInfo> self(doc.section("S"));
    doc.merge("S", self.get());
    std::unique_ptr<InstallInfo> after(doc.section("S"));
    EXPECT_STREQ(after->getValue("new"), "3");
}

TEST(InstallInfo, MergeWithoutNameTakesValuesAndListsOnly) {
    InstallInfo doc;
    doc.setValue("A", "old");
    doc.addListItem("L", "a");
    InstallInfo other;
    other.setValue("A", "new");
    other.setValue("A", "ignored");
    // Unlike setValue, this adds a second entry of the same name. The merge takes the first, so
    // doc ends up with "ignored" and not "second", and counts two values, A and B.
    infAppendValue(other.root(), "A", "second");
    other.setValue("B", "b");
    other.addListItem("L", "A");
    other.addListItem("L", "c");
    infAppendBool(other.root(), "F", "true");
    other.setSectionValue("S", "x", "1");
    doc.merge(nullptr, &other);
    EXPECT_STREQ(doc.getValue("A"), "ignored");
    EXPECT_EQ(doc.valueCount(), 2);
    // Items are joined without regard to case: "A" is already there as "a", so only "c" is new.
    EXPECT_EQ(doc.listSize("L"), 2);
    EXPECT_EQ(doc.sectionCount(), 0);
    EXPECT_EQ(infListContains(doc.root(), "F", nullptr), -1);
}

TEST(InstallInfo, CopiesAreDeepAndAssignmentKeepsItsMode) {
    InstallInfo doc;
    doc.setMode(2);
    fillExample(doc);
    doc.setName("orig");
    InstallInfo copy(doc);
    copy.setSectionValue("S", "C", "changed");
    std::unique_ptr<InstallInfo> original(doc.section("S"));
    EXPECT_STREQ(original->getValue("C"), "z");
    EXPECT_EQ(copy.mode(), 2);
    // The mode is held by the root section as well as by the document, and a copy has to carry
    // both.
    EXPECT_EQ(copy.root()->mode, 2);

    InstallInfo assigned;
    assigned.setMode(1);
    assigned = doc;
    // Assignment takes over the name and the content but leaves the target's own mode at 1.
    EXPECT_EQ(assigned.mode(), 1);
    EXPECT_STREQ(assigned.name().data(), "orig");
    EXPECT_EQ(assigned.listSize("L"), 2);

    // Assigning a view of a document's own section to that document.
    std::unique_ptr<InstallInfo> view(doc.section("S"));
    // The source is part of the tree that the assignment replaces, so its content has to be copied
    // before the old tree is freed.
    doc = *view;
    EXPECT_STREQ(doc.getValue("C"), "z");
    EXPECT_EQ(doc.sectionCount(), 0);
}

// The stamp has to have the shape the reader takes for a header. Any other bracket line would come
// back as a section, and the section count would no longer be 0.
TEST(InstallInfo, StampedHeaderReadsBackAsTheHeader) {
    TempDir dir;
    InstallInfo doc;
    doc.stampHeader();
    doc.setValue("A", "1");
    ASSERT_EQ(strlen(doc.header()), 15u);
    auto back = readBack(savedText(doc, dir), 0, dir);
    EXPECT_STREQ(back->header(), doc.header());
    EXPECT_STREQ(back->getValue("A"), "1");
    EXPECT_EQ(back->sectionCount(), 0);
}

TEST(InstallInfo, SaveReplacesTheFileWholeAndKeepsItsMode) {
    TempDir dir;
    std::string path = dir.file("rec.inf");
    writeFile(path, "Old 1\n");
    chmod(path.c_str(), 0640);
    InstallInfo doc(path.c_str());
    doc.setValue("New", "2");
    // Without a path, save writes to the file named in the constructor. The entry read from there
    // is written anew with the writer's three blanks, so "Old 1" becomes "Old   1".
    EXPECT_EQ(doc.save(), 0);
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(readFile(path), "Old   1\nNew   2\n");

    std::string secret = dir.file("answers.inf");
    EXPECT_EQ(doc.save(secret.c_str(), 0600), 0);
    ASSERT_EQ(stat(secret.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // save does not create missing directories; it fails and leaves nothing behind.
    EXPECT_EQ(doc.save(dir.file("missing/dir.inf").c_str()), -1);
    EXPECT_FALSE(testsupport::fileExists(dir.file("missing")));
}

struct PrivateSaveCase {
    unsigned plantedMode;  ///< of the file that stands at the path, or that a link there points to
    bool throughLink;
    unsigned requested;  ///< 0: save(path) without a mode
    unsigned expectedMode;
};

TEST(InstallInfo, WhatStandsAtThePathNeverOpensASavedFile) {
    // A regular file at the path can narrow the requested mode but not widen it: 0666 with 0600
    // gives 0600, and 0400 with 0600 stays 0400. Without a request its permissions are kept, less
    // the set-user and set-group bits, so 06775 becomes 0775. The mode of a link's target has no
    // influence, so 04755 behind a link ends as 0644.
    const PrivateSaveCase cases[] = {
        {0666, false, 0600, 0600}, {0666, true, 0600, 0600}, {04755, true, 0, 0644},
        {06775, false, 0, 0775},   {0400, false, 0600, 0400},
    };
    for (const PrivateSaveCase& c : cases) {
        TempDir dir;
        std::string path = dir.file("answers.inf");
        std::string planted = c.throughLink ? dir.file("planted") : path;
        writeFile(planted, "A 1\n");
        chmod(planted.c_str(), c.plantedMode);
        if (c.throughLink) {
            symlink(planted.c_str(), path.c_str());
        }
        InstallInfo doc;
        doc.setValue("AdminPassword", "secret");
        // to_string prints the mode in decimal, so a failure in a 0666 case is reported as 438.
        std::string what = std::to_string(c.plantedMode) + (c.throughLink ? " through a link" : "");
        EXPECT_EQ(c.requested ? doc.save(path.c_str(), c.requested) : doc.save(path.c_str()), 0) << what;
        struct stat st;
        // lstat looks at the path itself; stat would follow a link still standing there and report
        // its target as a regular file.
        ASSERT_EQ(lstat(path.c_str(), &st), 0) << what;
        EXPECT_TRUE(S_ISREG(st.st_mode)) << what;
        EXPECT_EQ(st.st_mode & 07777, c.expectedMode) << what;
        EXPECT_EQ(readFile(path), "AdminPassword   secret\n") << what;
        if (c.throughLink) {
            // The link is replaced and not written through, so the file it pointed to keeps its
            // text.
            EXPECT_EQ(readFile(planted), "A 1\n") << what;
        }
    }
}

TEST(InstallInfo, ASavedFileKeepsItsOwnerAndGroup) {
    TempDir dir;
    std::string path = dir.file("ldap.inf");
    writeFile(path, "A 1\n");
    // Giving a file to another user needs root rights, so the test fails at this point without
    // them. A file newly put at the path would belong to the user who saves, which is why save has
    // to carry owner and group over.
    ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
    InstallInfo doc(path.c_str());
    doc.setValue("B", "2");
    EXPECT_EQ(doc.save(), 0);
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
}

TEST(InstallInfo, ALineBreakInANameOrTextRefusesTheWholeDocument) {
    // One case for each place where text reaches the file: a value, its name, a value in a
    // section, a list item and a section name. Written as it stands, the first would read back as
    // an extra section called Evil.
    const std::function<void(InstallInfo&)> injections[] = {
        [](InstallInfo& d) { d.setValue("AdminPassword", "secret\n[Evil]\nServerRoot=/etc"); },
        [](InstallInfo& d) { d.setValue("Evil\nServerRoot", "/etc"); },
        [](InstallInfo& d) { d.setSectionValue("slapd", "Port", "389\r\nEvil 1"); },
        [](InstallInfo& d) { d.addListItem("Components", "a\nEvil 1"); },
        [](InstallInfo& d) { d.setSectionValue("slapd]\n[Evil", "Port", "389"); },
    };
    for (const auto& inject : injections) {
        TempDir dir;
        std::string path = dir.file("answers.inf");
        writeFile(path, "Old   1\n");
        InstallInfo doc;
        doc.setValue("Kept", "1");
        inject(doc);
        // The refusal covers the whole document: the harmless "Kept" entry is not written either,
        // and the old file stays as it was.
        EXPECT_EQ(doc.save(path.c_str(), 0600), -1);
        EXPECT_EQ(readFile(path), "Old   1\n");
    }
}

TEST(InstallInfo, ClearAndIsEmpty) {
    InstallInfo doc;
    EXPECT_TRUE(doc.isEmpty());
    doc.setMode(1);
    doc.setValue("A", "1");
    EXPECT_FALSE(doc.isEmpty());
    // clear also resets the mode to 0 and forgets the file name, so a later save needs a path and
    // writes mode 0 unless the mode is set again.
    doc.clear();
    EXPECT_TRUE(doc.isEmpty());
    EXPECT_EQ(doc.mode(), 0);
    EXPECT_EQ(doc.fileName(), nullptr);
    // A header alone is enough for a document to count as not empty.
    infSetHeader(doc.root(), "h");
    EXPECT_FALSE(doc.isEmpty());
}

TEST(InstallInfo, LookupsFollowRemovals) {
    InstallInfo doc;
    for (int i = 0; i < 1000; ++i) {
        doc.setValue(("k" + std::to_string(i)).c_str(), i);
    }
    // Every second key is removed, spelled with a capital K to show that removal ignores case. The
    // 500 odd keys must still be found under their own values after the entries have moved up, and
    // they keep their order, so k1 is now first.
    for (int i = 0; i < 1000; i += 2) {
        doc.removeValue(("K" + std::to_string(i)).c_str());
    }
    EXPECT_EQ(doc.valueCount(), 500);
    EXPECT_EQ(doc.getValue("k10"), nullptr);
    EXPECT_STREQ(doc.getValue("k11"), "11");
    EXPECT_STREQ(doc.valueNameAt(0), "k1");
}

}  // namespace
