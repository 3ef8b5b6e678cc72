/*
 * Checks a base64 encoder and decoder against libcrypto's output, against worked texts and against
 * each other. The input bytes come from generators with fixed seeds, so a failure repeats on the
 * next run. The helper encoded runs the encoder with a column: -1 gives one unbroken line, while 0
 * or more is the number of characters already standing on the line and turns folding on. The
 * helper decoded pairs the decoder's result with the bytes it wrote, so one comparison covers
 * both.
 */
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include "foundation/base64.h"

namespace {

// Advances the caller's generator, so a second call with the same generator gives other bytes. The
// cast keeps the low eight bits of each draw.
std::vector<unsigned char> randomBytes(size_t length, std::mt19937& random) {
    std::vector<unsigned char> bytes(length);
    for (unsigned char& byte : bytes) {
        byte = static_cast<unsigned char>(random());
    }
    return bytes;
}

std::string encoded(const std::vector<unsigned char>& bytes, int column) {
    // Base64 needs four characters for three bytes and folding adds two per break, so twice the
    // input leaves room: 400 bytes need 536 characters plus the breaks and get 808. The extra 8
    // hold the terminator when the input is empty.
    std::vector<char> output(bytes.size() * 2 + 8);
    int written = base64Encode(bytes.data(), output.data(), static_cast<int>(bytes.size()), column);
    std::string text(output.data());
    // The text was read up to its first zero byte, so this also shows that the returned count
    // leaves out the terminator.
    EXPECT_EQ(written, static_cast<int>(text.size()));
    return text;
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        lines.push_back(text.substr(start, end - start));
    }
    // What follows the last line break is kept even when empty, so a text ending in a break yields
    // an empty last line.
    lines.push_back(text.substr(start));
    return lines;
}

/// The decoded bytes, or nothing with the result -1.
std::pair<int, std::string> decoded(const std::string& text) {
    // The three spare bytes keep the buffer from being empty for an empty text.
    std::vector<unsigned char> output(text.size() + 3);
    int result = base64Decode(text.c_str(), output.data());
    // A result of -1 must not reach the iterator arithmetic, where it would point before the
    // buffer.
    return {result, result < 0 ? "" : std::string(output.begin(), output.begin() + result)};
}

}  // namespace

TEST(Base64, MatchesLibcryptoAndDecodesBackOnEveryLengthUpTo200) {
    std::mt19937 random(77);
    // Consecutive lengths pass through all three remainders of a division by three, and so through
    // endings with no pad, one pad and two pads.
    for (size_t length = 0; length <= 200; ++length) {
        std::vector<unsigned char> bytes = randomBytes(length, random);
        std::vector<unsigned char> expected(length * 2 + 8);
        int expectedLength = EVP_EncodeBlock(expected.data(), bytes.data(), static_cast<int>(length));

        std::vector<char> block(length * 2 + 8);
        int written = base64EncodeBlock(bytes.data(), block.data(), static_cast<int>(length));
        EXPECT_EQ(written, expectedLength);
        EXPECT_STREQ(block.data(), reinterpret_cast<const char*>(expected.data())) << "length " << length;
        EXPECT_EQ(encoded(bytes, -1), block.data());

        auto [result, back] = decoded(block.data());
        EXPECT_EQ(result, static_cast<int>(length));
        EXPECT_EQ(back, std::string(bytes.begin(), bytes.end()));
    }
}

TEST(Base64, SixtyBytesFoldAfterThe77thCharacter) {
    std::mt19937 random(60);
    std::vector<unsigned char> bytes = randomBytes(60, random);
    std::string plain = encoded(bytes, -1);
    // 60 bytes are 20 groups of three, hence 80 characters: 77 stay on the first line and 3 move
    // behind the line break and space.
    ASSERT_EQ(plain.size(), 80u);

    std::string folded = encoded(bytes, 0);
    EXPECT_EQ(folded, plain.substr(0, 77) + "\n " + plain.substr(77));
}

TEST(Base64, FoldingCountsTheCharactersAlreadyOnTheLine) {
    std::mt19937 random(3);
    std::vector<unsigned char> bytes = randomBytes(400, random);
    std::string plain = encoded(bytes, -1);
    const int column = 15;  // as after "userPassword:: "

    std::vector<std::string> lines = linesOf(encoded(bytes, column));
    ASSERT_GT(lines.size(), 2u);
    // The 15 characters before the value leave 77 - 15 = 62 on the first line. Of the 536
    // characters 474 remain, which fill six lines of a space and 75 characters and leave 24 for
    // the last.
    EXPECT_EQ(lines[0].size(), 77u - column);
    std::string joined = lines[0];
    for (size_t i = 1; i < lines.size(); ++i) {
        // This has to stop the test, because substr(1) further down throws on an empty line.
        ASSERT_EQ(lines[i][0], ' ') << "line " << i;
        EXPECT_LE(lines[i].size(), 77u) << "line " << i;
        if (i + 1 < lines.size()) {
            EXPECT_EQ(lines[i].size(), 76u) << "line " << i;
        }
        joined += lines[i].substr(1);
    }
    EXPECT_EQ(joined, plain);
}

TEST(Base64, TwentyBytesWithoutFoldingEndInOnePad) {
    std::vector<unsigned char> bytes(20, 0xA5);
    std::string text = encoded(bytes, -1);
    EXPECT_EQ(text.size(), 28u);
    // Six groups take 18 bytes and 24 characters. The two bytes left, A5 A5, split into the
    // six-bit values 41, 26 and 20, which are p, a and U, and one pad fills the group.
    EXPECT_EQ(text.substr(24), "paU=");
}

TEST(Base64, DecodingStopsAtTheFirstPaddedGroup) {
    EXPECT_EQ(decoded("QQ=="), std::make_pair(1, std::string("A")));
    EXPECT_EQ(decoded("QUI="), std::make_pair(2, std::string("AB")));
    EXPECT_EQ(decoded("QUJD"), std::make_pair(3, std::string("ABC")));
    // The second group is valid by itself but follows a padded one, so it adds nothing to the
    // result.
    EXPECT_EQ(decoded("QQ==QUJD"), std::make_pair(1, std::string("A")));
    EXPECT_EQ(decoded(""), std::make_pair(0, std::string()));
}

TEST(Base64, BadCharacterInAnyPositionOfAGroupIsRefused) {
    const std::string good = "QUJDREVG";
    // The last two bytes are negative where char is signed. The space and the line break show that
    // folded text is refused unless it is unfolded first.
    for (const char bad : {'!', '-', ' ', '\n', '\x80', '\xff'}) {
        for (size_t position = 0; position < good.size(); ++position) {
            std::string text = good;
            text[position] = bad;
            EXPECT_EQ(decoded(text).first, -1) << "position " << position << " byte " << int(bad & 0xff);
        }
    }
    // QUJDQ begins with a complete group, yet the single character after it makes the whole result
    // -1.
    for (const char* shortGroup : {"Q", "QU", "QUJ", "QUJDQ"}) {
        EXPECT_EQ(decoded(shortGroup).first, -1) << shortGroup;
    }
}
