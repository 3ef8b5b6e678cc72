// Our MD5 against RFC 1321's test suite and libcrypto.
#include "digestauth-plugin/digest_md5.h"

#include <openssl/evp.h>

#include <cstring>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "digestauth-plugin/digest_calc.h"

namespace {

// Feeds the input in one update per entry of pieces and a last one for the rest: "abc" with {1, 0}
// goes in as 1, 0 and 2 bytes. Without pieces it is a single update. The pieces may not add up to
// more than the input, or the last length would wrap around.
std::string hexDigest(const std::string& input, const std::vector<size_t>& pieces = {}) {
    VR_MD5_CTX context;
    vr_MD5Init(&context);
    size_t position = 0;
    for (size_t piece : pieces) {
        vr_MD5Update(&context, reinterpret_cast<const unsigned char*>(input.data() + position),
                     static_cast<unsigned>(piece));
        position += piece;
    }
    // When the pieces cover the whole input, this is an update of zero bytes, which must not
    // change the digest.
    vr_MD5Update(&context, reinterpret_cast<const unsigned char*>(input.data() + position),
                 static_cast<unsigned>(input.size() - position));
    unsigned char digest[16];
    vr_MD5Final(digest, &context);
    char hex[kHashHexSize];
    CvtHex(digest, hex);
    return hex;
}

// The reference value. It goes through CvtHex as well, so a mismatch with hexDigest comes from the
// digest bytes, not from how they are printed.
std::string libcryptoDigest(const std::string& input) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(input.data(), input.size(), digest, &length, EVP_md5(), nullptr);
    char hex[kHashHexSize];
    CvtHex(digest, hex);
    return hex;
}

TEST(Md5, Rfc1321TestSuite) {
    const struct {
        const char* input;
        const char* digest;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(hexDigest(c.input), c.digest) << '"' << c.input << '"';
    }
}

TEST(Md5, AnySplitOfTheInputGivesTheSameDigestAsLibcrypto) {
    // The fixed seed repeats the same inputs from run to run, so a length that failed can be tried
    // again.
    std::mt19937 random(1321);
    for (size_t length = 0; length <= 300; ++length) {
        std::string input(length, '\0');
        for (char& c : input) {
            c = static_cast<char>(random());
        }
        std::vector<size_t> pieces;
        for (size_t left = length; left > 0;) {
            // Up to 70 bytes, so that a piece can be empty, stay inside a 64-byte MD5 block or
            // reach past its end. An empty piece leaves left unchanged and the loop draws again.
            size_t piece = std::uniform_int_distribution<size_t>(0, std::min<size_t>(left, 70))(random);
            pieces.push_back(piece);
            left -= piece;
        }
        std::string expected = libcryptoDigest(input);
        EXPECT_EQ(hexDigest(input), expected) << "length " << length;
        EXPECT_EQ(hexDigest(input, pieces), expected) << "length " << length << " in pieces";
    }
}

TEST(Md5, FinalWipesTheContext) {
    VR_MD5_CTX context;
    vr_MD5Init(&context);
    vr_MD5Update(&context, reinterpret_cast<const unsigned char*>("secret"), 6);
    unsigned char digest[16];
    vr_MD5Final(digest, &context);
    VR_MD5_CTX zero;
    // memset clears padding bytes too, which the memcmp below also compares.
    std::memset(&zero, 0, sizeof zero);
    EXPECT_EQ(std::memcmp(&context, &zero, sizeof context), 0);
}

TEST(Md5, HexFormIsLowerCase) {
    unsigned char zeros[16] = {};
    unsigned char ones[16];
    std::memset(ones, 0xff, sizeof ones);
    char hex[kHashHexSize];
    CvtHex(zeros, hex);
    EXPECT_STREQ(hex, std::string(32, '0').c_str());
    CvtHex(ones, hex);
    EXPECT_STREQ(hex, std::string(32, 'f').c_str());
}

}  // namespace
