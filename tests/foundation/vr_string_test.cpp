/*
 * Pins down the value behaviour of VRString: when it has no buffer, when copies share one, and
 * when a new one is made. The tests read data(), length() and shareCount() after each operation,
 * because a wrong share count would not show in the text alone. The helpers text and expectEmpty
 * hold the checks that most tests repeat.
 */
#include "foundation/vr_string.h"

#include <string>

#include <gtest/gtest.h>

namespace {

// Builds the text from length() rather than up to the terminator, so a wrong length shows up. A
// missing buffer gives a visible marker instead of a null pointer passed to std::string.
std::string text(const VRString& s) {
    return s.data() ? std::string(s.data(), static_cast<size_t>(s.length())) : std::string("<empty>");
}

// An empty string has no buffer at all, so its share count is 0, not 1, and it equals both null
// and "".
void expectEmpty(const VRString& s) {
    EXPECT_EQ(s.data(), nullptr);
    EXPECT_EQ(s.chars(), nullptr);
    EXPECT_EQ(s.length(), 0);
    EXPECT_EQ(s.shareCount(), 0);
    EXPECT_TRUE(s == static_cast<const char*>(nullptr));
    EXPECT_TRUE(s == "");
    EXPECT_FALSE(s != static_cast<const char*>(nullptr));
}

}  // namespace

TEST(VRString, EveryFormOfNothingGivesStringWithoutBuffer) {
    expectEmpty(VRString());
    expectEmpty(VRString(nullptr));
    expectEmpty(VRString(""));
    expectEmpty(VRString("abc", 0));
    expectEmpty(VRString("abc", -1));
    // A length greater than the text cannot create characters: null with 3 and "" with 3 both stay
    // empty.
    expectEmpty(VRString(nullptr, 3));
    expectEmpty(VRString("", 3));
    expectEmpty(VRString(nullptr, 2, "", 0));
    expectEmpty(VRString("abc", 0, "xyz", 0));
    expectEmpty(VRString() + VRString());
    expectEmpty(VRString() + static_cast<const char*>(nullptr));
    expectEmpty(static_cast<const char*>(nullptr) + VRString(""));
    VRString empty;
    expectEmpty(VRString(empty));
}

TEST(VRString, ConstructionCopiesTheText) {
    char source[] = "answer";
    VRString s(source);
    // Changing the source afterwards shows whether the string kept a pointer to it.
    source[0] = 'X';
    EXPECT_EQ(text(s), "answer");
    EXPECT_EQ(s.length(), 6);
    EXPECT_EQ(s.chars(), s.data());
    EXPECT_EQ(s.shareCount(), 1);

    EXPECT_EQ(text(VRString("abcdef", 3)), "abc");
    // The length is an upper limit: 10 for "ab" stops at the terminator and gives 2 characters.
    EXPECT_EQ(text(VRString("ab", 10)), "ab");
    EXPECT_EQ(text(VRString("abc", 2, "xyz", 1)), "abx");
    // A null first part adds nothing, whatever its length, and the second part is still appended.
    EXPECT_EQ(text(VRString(nullptr, 4, "xyz", 3)), "xyz");
    EXPECT_EQ(VRString("abc", 2, "xyz", 1).shareCount(), 1);
}

TEST(VRString, CopiesShareOneBufferUntilAssigned) {
    VRString first("shared");
    VRString copy(first);
    EXPECT_EQ(copy.data(), first.data());
    EXPECT_EQ(first.shareCount(), 2);

    // Assigning text must detach this copy only; writing into the shared buffer would change first
    // as well.
    copy = "other";
    EXPECT_EQ(text(first), "shared");
    EXPECT_EQ(text(copy), "other");
    EXPECT_EQ(first.shareCount(), 1);
    EXPECT_EQ(copy.shareCount(), 1);

    VRString third;
    third = first;
    EXPECT_EQ(third.data(), first.data());
    EXPECT_EQ(first.shareCount(), 2);
    third = VRString();
    expectEmpty(third);
    EXPECT_EQ(first.shareCount(), 1);
}

TEST(VRString, SelfAssignmentsKeepTheText) {
    VRString s("keep me");
    const VRString& alias = s;
    s = alias;
    EXPECT_EQ(text(s), "keep me");
    EXPECT_EQ(s.shareCount(), 1);

    // The source is the string's own buffer, so releasing that buffer before reading it would lose
    // the text.
    s = s.data();
    EXPECT_EQ(text(s), "keep me");

    // A text inside the string's own characters is copied before the old buffer goes.
    s = s.data() + 5;
    // Offset 5 in "keep me" skips "keep " and leaves "me".
    EXPECT_EQ(text(s), "me");

    VRString copy(s);
    // Both strings share the buffer already, so the share gained and the share dropped must cancel
    // out and leave 2.
    copy = s;
    EXPECT_EQ(s.shareCount(), 2);
}

TEST(VRString, ReleaseLeavesTheEmptyString) {
    VRString s("text");
    VRString copy(s);
    copy.release();
    expectEmpty(copy);
    EXPECT_EQ(text(s), "text");
    EXPECT_EQ(s.shareCount(), 1);
}

TEST(VRString, EqualityIsByteForByte) {
    const struct {
        const char* a;
        const char* b;
        bool equal;
    } cases[] = {
        {"abc", "abc", true},   {"abc", "ABC", false}, {"abc", "abcd", false}, {"abcd", "abc", false},
        {"abc", nullptr, false}, {"abc", "", false},   {nullptr, "", true},     {"", nullptr, true},
        {nullptr, "x", false},
    };
    for (const auto& c : cases) {
        VRString a(c.a);
        EXPECT_EQ(a == c.b, c.equal) << (c.a ? c.a : "NULL") << " == " << (c.b ? c.b : "NULL");
        EXPECT_EQ(a != c.b, !c.equal);
        // The same pair is compared as two objects with separate buffers, so equality cannot rest
        // on the buffer address.
        EXPECT_EQ(a == VRString(c.b), c.equal);
        EXPECT_EQ(a != VRString(c.b), !c.equal);
    }
}

TEST(VRString, Concatenation) {
    VRString a("server");
    VRString b("/root");
    EXPECT_EQ(text(a + b), "server/root");
    EXPECT_EQ(text(a + "/setup"), "server/setup");
    EXPECT_EQ(text("/opt/" + a), "/opt/server");
    EXPECT_EQ(text(a + static_cast<const char*>(nullptr)), "server");
    EXPECT_EQ(text(static_cast<const char*>(nullptr) + b), "/root");
    EXPECT_EQ(text(VRString() + b), "/root");
    // A sum gets a buffer of its own and takes no share in an operand's.
    EXPECT_EQ((a + b).shareCount(), 1);
    EXPECT_EQ(a.shareCount(), 1);
}
