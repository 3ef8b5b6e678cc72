/*
 * Checks that a password hash is the base64 text of a SHA-1 digest and that verification accepts
 * only the matching password. The tests start from one known hash of "abc" and change single
 * digest bytes to learn how a mismatch is reported.
 */
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "foundation/base64.h"
#include "foundation/password_hash.h"

namespace {

const char ABC_HASH[] = "qZk+NkcGgWq6PiVxeFDCbJzQ2J0=";

// The hash is released with free; null, the answer to an empty or null password, becomes a marker.
std::string hashOf(const char* password) {
    char* hash = hashPassword(password);
    std::string text = hash ? hash : "(null)";
    free(hash);
    return text;
}

/// The hash of abc with one digest byte moved by delta.
std::string alteredAbcHash(int position, int delta) {
    unsigned char digest[24];
    EXPECT_EQ(base64Decode(ABC_HASH, digest), 20);
    // The sum wraps at 256. Raising a byte of 255 would give 0 and reverse the sign a caller
    // expects, so the chosen positions must not hold such a value.
    digest[position] = static_cast<unsigned char>(digest[position] + delta);
    char text[32];
    base64Encode(digest, text, 20, -1);
    return text;
}

}  // namespace

TEST(PasswordHash, IsTheBase64OfTheSha1Digest) {
    EXPECT_EQ(hashOf("abc"), ABC_HASH);
    // 20 bytes make 7 groups of up to three, each written as 4 characters: 28 for any password.
    EXPECT_EQ(hashOf("a much longer pass phrase, with blanks").size(), 28u);
    EXPECT_EQ(hashOf(""), "(null)");
    EXPECT_EQ(hashOf(nullptr), "(null)");
}

TEST(PasswordHash, VerifiesOnlyTheHashedPassword) {
    EXPECT_EQ(verifyPassword("abc", ABC_HASH), 0);
    EXPECT_NE(verifyPassword("abd", ABC_HASH), 0);
    EXPECT_NE(verifyPassword("ABC", ABC_HASH), 0);
}

TEST(PasswordHash, MismatchGivesTheSignOfTheFirstDifferingByte) {
    // First, inner and last byte, so a comparison that stops early is noticed.
    for (int position : {0, 7, 19}) {
        // digest minus stored: a stored byte one higher gives -1, one lower gives 1
        EXPECT_EQ(verifyPassword("abc", alteredAbcHash(position, 1).c_str()), -1) << position;
        EXPECT_EQ(verifyPassword("abc", alteredAbcHash(position, -1).c_str()), 1) << position;
    }
}

TEST(PasswordHash, StoredHashThatCannotBeOneIsRefused) {
    struct Case {
        const char* password;
        const char* stored;
    } cases[] = {
        {"abc", "qZk+NkcGgWq6PiVxeFDCbJzQ2J0=AA"},  // 30 characters
        {"", ABC_HASH},
        {nullptr, ABC_HASH},
        {"abc", nullptr},
        {"abc", "QUJD"},                           // 3 bytes
        {"abc", "qZk+NkcGgWq6PiVxeFDCbJzQ2J0!"},
    };
    for (const Case& c : cases) {
        // Refusal gives 1, the same value as one kind of mismatch, so callers can only tell
        // success from failure.
        EXPECT_EQ(verifyPassword(c.password, c.stored), 1)
            << (c.password ? c.password : "(null)") << " / " << (c.stored ? c.stored : "(null)");
    }
}
