/*
 * Compares SHA-1 digests, written as hexadecimal text, with published test vectors and with what
 * OpenSSL computes for the same bytes. Messages are fed both whole and in small pieces, since the
 * result must not depend on how they are cut. Further tests cover reuse and copying of a context,
 * the one-shot calls and the check on the digest buffer's size.
 */
#include <csignal>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include "foundation/sha1.h"
#include "support/child_process.h"

namespace {

std::string hex(const unsigned char* bytes, int length) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (int i = 0; i < length; ++i) {
        // The high half of the byte comes first, so 0xA9 gives "A" and then "9". The digits are
        // capitals, as in the expected values.
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
    }
    return text;
}

/// Our digest through the context interface, the message added in the given pieces.
std::string digestOf(const std::vector<unsigned char>& message, size_t pieceSize) {
    SHA1Context context;
    SHA1_Reset(&context);
    // pieceSize must not be 0, or offset would never advance. An empty message skips the loop, and
    // its digest is that of no bytes at all.
    for (size_t offset = 0; offset < message.size(); offset += pieceSize) {
        // The last piece may be shorter: 10 bytes in pieces of 7 are added as 7 and 3.
        size_t size = std::min(pieceSize, message.size() - offset);
        SHA1_Add(&context, message.data() + offset, static_cast<int>(size));
    }
    unsigned char digest[SHA1_LENGTH];
    int length = 0;
    SHA1_End(&context, digest, &length, sizeof digest);
    EXPECT_EQ(length, SHA1_LENGTH);
    return hex(digest, length);
}

std::string opensslDigestOf(const std::vector<unsigned char>& message) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(message.data(), message.size(), digest, &length, EVP_sha1(), nullptr);
    return hex(digest, static_cast<int>(length));
}

std::vector<unsigned char> bytesOf(const std::string& text) {
    return std::vector<unsigned char>(text.begin(), text.end());
}

}  // namespace

TEST(Sha1, FipsVectors) {
    struct Case {
        std::string message;
        const char* digest;
    } cases[] = {
        {"abc", "A9993E364706816ABA3E25717850C26C9CD0D89D"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983E441C3BD26EBAAE4AA1F95129E5E54670F1"},
        {std::string(1000000, 'a'), "34AA973CD4C4DAA4F61EEB2BDBAD27316534016F"},
    };
    for (const Case& c : cases) {
        // A piece size of one more than the length adds the whole message in a single call.
        EXPECT_EQ(digestOf(bytesOf(c.message), c.message.size() + 1), c.digest) << c.message.substr(0, 20);
        // 64 is no multiple of 7, so in the longest message pieces run across the 64-byte block
        // boundaries.
        EXPECT_EQ(digestOf(bytesOf(c.message), 7), c.digest) << c.message.substr(0, 20);
    }
}

TEST(Sha1, MatchesLibcryptoOnEveryLengthUpTo200) {
    // The fixed seed gives the same messages on each run, so a failure can be repeated.
    std::mt19937 random(20010301);
    // The range covers the lengths where padding needs one more block, such as 55 to 56 and 119 to
    // 120, as well as the full blocks at 64, 128 and 192.
    for (size_t length = 0; length <= 200; ++length) {
        std::vector<unsigned char> message(length);
        for (unsigned char& byte : message) {
            byte = static_cast<unsigned char>(random());
        }
        std::string expected = opensslDigestOf(message);
        // The added 1 keeps the piece size above 0 for the empty message.
        EXPECT_EQ(digestOf(message, length + 1), expected) << "length " << length;
        // Piece sizes go from 1 to 13 as the length grows.
        EXPECT_EQ(digestOf(message, 1 + length % 13), expected) << "length " << length << " in pieces";
    }
}

TEST(Sha1, EndResetsTheContextAndCopiesRunOnTheirOwn) {
    SHA1Context* context = SHA1_Reset(SHA1_Alloc());
    SHA1_Add(context, "ab", 2);
    // Both contexts have taken "ab" at this point. The copy goes on to "abc" and the original to
    // "abx", so shared state would spoil at least one digest.
    SHA1Context* copy = SHA1_Copy(context);
    ASSERT_NE(copy, nullptr);
    SHA1_Add(copy, "c", 1);
    SHA1_Add(context, "x", 1);

    unsigned char digest[SHA1_LENGTH];
    int length = 0;
    SHA1_End(copy, digest, &length, sizeof digest);
    EXPECT_EQ(hex(digest, length), "A9993E364706816ABA3E25717850C26C9CD0D89D");
    // No reset is called here: SHA1_End has already made the context ready for a new message.
    SHA1_Add(copy, "abc", 3);
    SHA1_End(copy, digest, &length, sizeof digest);
    EXPECT_EQ(hex(digest, length), "A9993E364706816ABA3E25717850C26C9CD0D89D");
    SHA1_End(context, digest, &length, sizeof digest);
    EXPECT_EQ(hex(digest, length), opensslDigestOf(bytesOf("abx")));
    SHA1_Free(copy, 1);
    SHA1_Free(context, 1);
}

TEST(Sha1, OneShotFormsDoNothingWithoutBytes) {
    unsigned char digest[SHA1_LENGTH] = {};
    const unsigned char abc[] = {'a', 'b', 'c'};
    EXPECT_EQ(SHA1_OfBuffer(digest, abc, 3), 0);
    EXPECT_EQ(hex(digest, SHA1_LENGTH), "A9993E364706816ABA3E25717850C26C9CD0D89D");
    EXPECT_EQ(SHA1_OfText(digest, "abc"), 0);
    EXPECT_EQ(hex(digest, SHA1_LENGTH), "A9993E364706816ABA3E25717850C26C9CD0D89D");

    EXPECT_EQ(SHA1_OfBuffer(nullptr, abc, 3), 1);
    EXPECT_EQ(SHA1_OfBuffer(digest, nullptr, 3), 1);
    // The one-shot calls return 1 for an empty message, although the context calls do produce a
    // digest for it.
    EXPECT_EQ(SHA1_OfBuffer(digest, abc, 0), 1);
    EXPECT_EQ(SHA1_OfText(digest, ""), 1);
    EXPECT_EQ(SHA1_OfText(digest, nullptr), 1);
    EXPECT_EQ(SHA1_OfText(nullptr, "abc"), 1);
}

TEST(Sha1, DigestBufferBelow20BytesStopsTheProgram) {
    // The failed check aborts the process, so it runs in a child whose signal and error text can
    // be examined.
    auto result = testsupport::runInChild([] {
        SHA1Context context;
        SHA1_Reset(&context);
        unsigned char digest[SHA1_LENGTH];
        int length = 0;
        // The buffer really has 20 bytes. Only the stated size is one too small.
        SHA1_End(&context, digest, &length, 19);
        return 0;
    });
    EXPECT_EQ(result.signal, SIGABRT);
    EXPECT_NE(result.err.find("maxDigestLen >= 20"), std::string::npos) << result.err;
}
