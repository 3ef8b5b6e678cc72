/*
 * Checks the table of message texts: built-in texts are loaded at the first look-up, texts from a
 * message file are laid over them, and the product name is put into some of them when they are
 * fetched. The table, globalResource, is shared by the whole process and no test empties it. Tests
 * that expect an empty table or an exact count therefore rely on a process in which no other test
 * has filled it.
 */
#include "foundation/message_table.h"

#include <cstdlib>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "foundation/ascii.h"
#include "support/file_text.h"
#include "support/temp_dir.h"

namespace {

/// The built-in texts: those of the screens and checks, and the two refusals each of a server
/// root and of a component's destination.
constexpr int kBuiltInTexts = 73;

// An empty VRString has null data, from which a std::string must not be built; the marker also
// makes it distinct in failures.
std::string shown(const VRString& s) {
    return s.data() ? std::string(s.data(), static_cast<size_t>(s.length())) : std::string("<empty>");
}

// The result is the caller's to release with free. Null stays null and is shown as a marker.
std::string unescaped(const char* input) {
    char* result = unescapeNewlines(input);
    std::string copy = result ? result : "<NULL>";
    free(result);
    return copy;
}

// Searches the built-in array directly, so a test can compare with the original text whatever the
// shared table holds. The array ends at an entry with a null key.
const char* builtIn(const char* key) {
    for (const MessagePair* pair = string_table; pair->key; ++pair) {
        if (asciiEqualsIgnoreCase(pair->key, key)) {
            return pair->text;
        }
    }
    return nullptr;
}

/// Fills the table with a message file holding the given lines.
void fillFromMessageFile(const std::string& lines) {
    testsupport::TempDir dir;
    std::string path = dir.file("messages.inf");
    // A failed assertion leaves only this helper, not the test that called it.
    ASSERT_TRUE(testsupport::writeFile(path, lines));
    InstallInfo messages(path.c_str());
    // The message file object dies with this function, while the tests look texts up afterwards,
    // so the table must not depend on it.
    fillMessageTable(&messages);
}

}  // namespace

TEST(MessageTable, BuiltInTableHasItsDistinctKeys) {
    std::set<std::string> keys;
    int count = 0;
    for (const MessagePair* pair = string_table; pair->key; ++pair, ++count) {
        ASSERT_NE(pair->text, nullptr) << pair->key;
        EXPECT_NE(pair->text[0], '\0') << pair->key;
        // Look-ups ignore case, so two keys that differ only in case would collide; lowering them
        // makes the set smaller than the count in that case.
        keys.insert(asciiLowered(pair->key));
    }
    EXPECT_EQ(count, kBuiltInTexts);
    EXPECT_EQ(keys.size(), static_cast<size_t>(kBuiltInTexts));
    // The end entry, at index 73 after entries 0 to 72, has no text either.
    EXPECT_EQ(string_table[kBuiltInTexts].text, nullptr);
}

TEST(MessageTable, FirstLookUpFillsTheTableOnce) {
    // Holds only if nothing in this process has looked up a message yet.
    EXPECT_TRUE(globalResource.isEmpty());
    EXPECT_EQ(shown(getMessage("Vendor")), "Tarvik");
    EXPECT_EQ(globalResource.valueCount(), kBuiltInTexts);
    // Filling again without a message file adds no entries.
    fillMessageTable(nullptr);
    EXPECT_EQ(globalResource.valueCount(), kBuiltInTexts);
    // Texts without a placeholder for the product come back as built in.
    for (const MessagePair* pair = string_table; pair->key; ++pair) {
        // Skips the texts that have the product name put in: both welcome texts and the first
        // selection text.
        if (std::string(pair->key).find("welcome_text") == std::string::npos &&
            std::string(pair->key) != "dialog_selection_text1") {
            EXPECT_EQ(shown(getMessage(pair->key)), pair->text) << pair->key;
        }
    }
}

TEST(MessageTable, ProductNameFillsThreeTexts) {
    EXPECT_EQ(shown(getMessage("dialog_selection_text1")), "Orvane Server Products components:");
    EXPECT_EQ(shown(getMessage("DIALOG_SELECTION_TEXT1")), "Orvane Server Products components:");
    // Only certain keys get the product name; this one keeps its "%s".
    EXPECT_EQ(shown(getMessage("dialog_selection_text2")), "%s components:");
    EXPECT_EQ(shown(getMessage("dialog_selection_text3")), builtIn("dialog_selection_text3"));

    std::string welcome = shown(getMessage("dialog_welcome_text"));
    // Only the first line holds the product name, so the rest of the text can change without
    // breaking the test.
    EXPECT_EQ(welcome.substr(0, welcome.find('\n')), "Welcome to the Orvane Server Products installation program");
    std::string qenzWelcome = shown(getMessage("qenz_dialog_welcome_text"));
    EXPECT_EQ(qenzWelcome.substr(0, qenzWelcome.find('\n')),
              "Welcome to the Orvane Server Products configuration program");
    EXPECT_EQ(welcome.find('%'), std::string::npos);
}

TEST(MessageTable, MessageFileReplacesAndAddsTexts) {
    fillFromMessageFile(
        "Name = Kelvix %d Suite\n"
        "dialog_license_prompt = Accept? \\n Type yes.\n"
        "dialog_kvuser_prompt =\n"
        "dialog_welcome_prompt\n"
        "DIALOG_LDAPINFO_PROMPT = Directory URL\n"
        "extra_key = 100% new %s\n"
        "dialog_selection_text1 = %s and %s, 50% done\n");
    // Of the keys in the file only extra_key is new, giving 73 + 1 = 74; the others replace
    // entries or, being empty, change nothing.
    EXPECT_EQ(globalResource.valueCount(), kBuiltInTexts + 1);
    EXPECT_EQ(shown(getMessage("extra_key")), "100% new %s");
    EXPECT_EQ(shown(getMessage("dialog_ldapinfo_prompt")), "Directory URL");
    // Blank, backslash, n is a line break.
    EXPECT_EQ(shown(getMessage("dialog_license_prompt")), "Accept?\n Type yes.");
    // Empty values leave the built-in texts.
    EXPECT_EQ(shown(getMessage("dialog_kvuser_prompt")), "System User");
    EXPECT_EQ(shown(getMessage("dialog_welcome_prompt")), builtIn("dialog_welcome_prompt"));
    // Only the first "%s" is filled, with the name as it is; no other "%" is interpreted.
    EXPECT_EQ(shown(getMessage("dialog_selection_text1")), "Kelvix %d Suite and %s, 50% done");
    std::string welcome = shown(getMessage("dialog_welcome_text"));
    EXPECT_EQ(welcome.substr(0, welcome.find('\n')), "Welcome to the Kelvix %d Suite installation program");
}

TEST(MessageTable, LaterOverridesLayOverEarlierOnes) {
    fillFromMessageFile("Name = First\nVendor = Someone\n");
    // This file does not mention Vendor, so the value from the first file stays. Its Name holds an
    // escaped line break, which is converted before the name goes into other texts.
    fillFromMessageFile("Name = Second \\n Line\n");
    EXPECT_EQ(shown(getMessage("Vendor")), "Someone");
    EXPECT_EQ(shown(getMessage("dialog_selection_text1")), "Second\n Line components:");
    EXPECT_EQ(globalResource.valueCount(), kBuiltInTexts);
}

TEST(MessageTable, MissingKeyGivesTheEmptyStringAndAddsNothing) {
    VRString missing = getMessage("no_such_key");
    EXPECT_EQ(missing.data(), nullptr);
    // Null data still compares equal to an empty string, so callers can test either way.
    EXPECT_TRUE(missing == "");
    EXPECT_EQ(getMessage(nullptr).data(), nullptr);
    // The failed look-up has filled the table with the built-in texts but left no entry for the
    // unknown key.
    EXPECT_EQ(globalResource.getValue("no_such_key"), nullptr);
    EXPECT_EQ(globalResource.valueCount(), kBuiltInTexts);
}

// A line break needs a blank, a backslash and an n in a row, and just that one blank is consumed:
// two blanks before the backslash leave one. Without the blank, or with a second backslash, the
// text stays as it is.
TEST(MessageTable, UnescapeNewlines) {
    const struct {
        const char* input;
        const char* expected;
    } cases[] = {
        {"two \\nlines", "two\nlines"},
        {"kept\\nas is", "kept\\nas is"},
        {"  \\n", " \n"},
        {" \\n \\n", "\n\n"},
        {"a \\\\n", "a \\\\n"},
        {"ends with \\", "ends with \\"},
        {"ends with \\n", "ends with\n"},
        {"", ""},
        {nullptr, "<NULL>"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(unescaped(c.input), c.expected) << (c.input ? c.input : "NULL");
    }
}
