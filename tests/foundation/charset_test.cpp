/*
 * Checks how a locale name leads to a charset name and how texts are converted between charsets,
 * with UTF-16 as the step in between. The later tests choose the locale through environment
 * variables of the test process, which nothing restores, so each test that depends on the locale
 * sets LC_ALL itself before its first call. Texts come back in malloc'ed memory, and taken copies
 * and frees them in one step.
 */
#include "foundation/charset.h"

#include <cstdlib>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <unicode/umachine.h>

#include "support/child_process.h"
#include "support/temp_dir.h"

namespace {

/// Takes a malloc'ed text; "<NULL>" stands for NULL.
std::string taken(void* text) {
    // The owner frees the text after the returned string has been copied from it. Copying ends at
    // the first zero byte, so a UTF-16 buffer must not be passed here.
    std::unique_ptr<char, decltype(&free)> owner(static_cast<char*>(text), free);
    return owner ? std::string(owner.get()) : std::string("<NULL>");
}

void useLocale(const char* name) {
    // LC_ALL outranks LC_CTYPE and LANG, so the outcome does not depend on the environment the
    // tests were started in.
    setenv("LC_ALL", name, 1);
}

}  // namespace

TEST(Charset, TableNamesTheCharsetOfALocaleOrItsLanguage) {
    // A charset suffix does not decide by itself: en_US.UTF-8 still gives the Latin-1 name,
    // whereas ja_JP.PCK and ja_JP.EUC differ by their suffix. Unlisted, empty and null names fall
    // back to the Latin-1 name.
    const struct {
        const char* locale;
        const char* charset;
    } cases[] = {
        {"C", "ISO_8859-1:1987"},
        {"de", "ISO_8859-1:1987"},
        {"DE_de.ISO8859-1", "ISO_8859-1:1987"},
        {"en_US.UTF-8", "ISO_8859-1:1987"},
        {"iso_8859_1", "ISO_8859-1:1987"},
        {"ja_JP.EUC", "Extended_UNIX_Code_Packed_Format_for_Japanese"},
        {"ja_JP.PCK", "Shift_JIS"},
        {"ja_JP.eucJP", "Extended_UNIX_Code_Packed_Format_for_Japanese"},
        {"KO.utf-8", "UTF-8"},
        {"zh_TW", "cns11643_1"},
        {"zh_TW.Big5", "GB2312"},
        {"pt_BR", "ISO_8859-1:1987"},
        {"", "ISO_8859-1:1987"},
        {nullptr, "ISO_8859-1:1987"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(taken(charsetForLocale(c.locale)), c.charset) << (c.locale ? c.locale : "NULL");
    }
}

TEST(Charset, SevenBitTexts) {
    EXPECT_EQ(isSevenBit(nullptr), 1);
    EXPECT_EQ(isSevenBit(""), 1);
    // 0x7F is the highest value with the eighth bit clear, and 0x80 below is the lowest with it
    // set.
    EXPECT_EQ(isSevenBit("plain ~ASCII\x7f"), 1);
    EXPECT_EQ(isSevenBit("caf\xe9"), 0);
    EXPECT_EQ(hasHighBitByte("plain"), 0);
    EXPECT_EQ(hasHighBitByte("\x80"), 1);
    EXPECT_EQ(hasHighBitByte(nullptr), 0);
}

TEST(Charset, ConvertsThroughUTF16AndBack) {
    // The last argument gives the direction: 1 converts from the named charset to UTF-16, 0 from
    // UTF-16 to it. Three Latin-1 bytes become three units and a zero unit, then five bytes of
    // UTF-8.
    void* utf16 = convertCharset("\xe9t\xe9", "ISO-8859-1", 1);
    ASSERT_NE(utf16, nullptr);
    const UChar* units = static_cast<const UChar*>(utf16);
    EXPECT_EQ(units[0], 0x00E9);
    EXPECT_EQ(units[1], u't');
    EXPECT_EQ(units[3], 0);
    EXPECT_EQ(taken(convertCharset(utf16, "utf-8", 0)), "\xc3\xa9t\xc3\xa9");
    // Freed by hand, since taken would read the units as bytes.
    free(utf16);
}

TEST(Charset, ConversionFailuresGiveNull) {
    EXPECT_EQ(taken(convertCharset("abc", "no-such-charset", 1)), "<NULL>");
    // Empty input is answered like a failure here, although toUTF8 returns an empty text for it.
    EXPECT_EQ(taken(convertCharset("", "ISO-8859-1", 1)), "<NULL>");
}

TEST(Charset, TrivialTextsAreCopied) {
    EXPECT_EQ(taken(localToUTF8(nullptr, 1)), "<NULL>");
    EXPECT_EQ(taken(toUTF8("")), "");
    EXPECT_EQ(taken(toUTF8IfNeeded("plain ASCII")), "plain ASCII");
}

TEST(Charset, CurrentLocaleNameComesFromTheEnvironment) {
    useLocale("C.UTF-8");
    EXPECT_EQ(taken(currentLocaleName()), "C.UTF-8");
    // All three variables have to go, because the locale is looked up in LC_ALL, LC_CTYPE and LANG
    // in turn.
    unsetenv("LC_ALL");
    unsetenv("LC_CTYPE");
    unsetenv("LANG");
    EXPECT_EQ(taken(currentLocaleName()), "C");
}

TEST(Charset, UTF8LocaleLeavesUTF8Unchanged) {
    useLocale("C.UTF-8");
    EXPECT_EQ(taken(localCharset()), "UTF-8");
    EXPECT_EQ(taken(toUTF8("caf\xc3\xa9")), "caf\xc3\xa9");
    EXPECT_EQ(taken(toUTF8IfNeeded("\xe2\x82\xac 5")), "\xe2\x82\xac 5");
}

TEST(Charset, Latin1LocaleConvertsToUTF8) {
    testsupport::TempDir locales;
    // Compiles a Latin-1 locale for this test, so that it need not be installed on the machine.
    testsupport::ChildResult made =
        testsupport::runCommand({"localedef", "-i", "de_DE", "-f", "ISO-8859-1", locales.file("de_DE")});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    // glibc searches LOCPATH for compiled locales, so it must be set before the locale is used.
    setenv("LOCPATH", locales.path().c_str(), 1);
    useLocale("de_DE");

    EXPECT_EQ(taken(currentLocaleName()), "de_DE");
    EXPECT_EQ(taken(localCharset()), "ISO-8859-1");
    EXPECT_EQ(taken(toUTF8IfNeeded("caf\xe9")), "caf\xc3\xa9");
    // The bits of 0xE9, 11 and 101001, are spread over two bytes, C3 and A9.
    EXPECT_EQ(taken(toUTF8("\xe9")), "\xc3\xa9");
    EXPECT_EQ(taken(toUTF8("plain")), "plain");
}

TEST(Charset, PlainCLocaleFallsBackToTheTable) {
    useLocale("C");
    // The same name as the table gives for "C" in the first test, so the high byte below is
    // converted as Latin-1.
    EXPECT_EQ(taken(localCharset()), "ISO_8859-1:1987");
    EXPECT_EQ(taken(toUTF8IfNeeded("\xe9")), "\xc3\xa9");
}
