// The stepwise Base64 decoder and the digest part of a nonce.
#include "digestauth-plugin/mime_decode.h"

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>
#include <slapi-plugin.h>

namespace {

/// The decoded bytes, or "(failed)".
std::string decode(const std::string& text) {
    int length = -1;
    unsigned char* data = MIME_AsciiToData(text.c_str(), &length);
    if (data == nullptr) {
        return "(failed)";
    }
    std::string bytes(reinterpret_cast<char*>(data), static_cast<size_t>(length));
    slapi_ch_free(reinterpret_cast<void**>(&data));
    return bytes;
}

TEST(MimeDecode, WholeTexts) {
    const struct {
        const char* text;
        std::string expected;
    } cases[] = {
        {"", ""},
        {"TWFu", "Man"},
        {"TWE=", "Ma"},
        {"TQ==", "M"},
        {"TW\tF u\r\nTWE=", "ManMa"},         // white space between characters is skipped
        {"TWFuTWE", "ManMa"},                 // an incomplete last group is padded
        {"=WFuTWFu", "Man"},                  // "=" in first place: the group yields nothing
        {"T=FuTWFu", "Man"},                  // "=" in second place too
        {"AAEC/w==", std::string("\x00\x01\x02\xff", 4)},
        {"////", "\xff\xff\xff"},
        {"QQ", "(failed)"},                   // the last group needs room for 3 bytes
    };
    for (const auto& c : cases) {
        EXPECT_EQ(decode(c.text), c.expected) << '"' << c.text << '"';
    }
}

TEST(MimeDecode, UpdateKeepsAnIncompleteGroupAcrossCalls) {
    MimeDecodeContext* context = MIME_NewContext();
    ASSERT_EQ(MIME_Begin(context), 0);
    unsigned char out[16];
    int first = -1, second = -1, last = -1;
    EXPECT_EQ(MIME_Update(context, out, &first, sizeof out, "TW", 2), 0);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(MIME_Update(context, out, &second, sizeof out, "FuTW", 4), 0);
    EXPECT_EQ(second, 3);
    EXPECT_EQ(MIME_End(context, out + second, &last, sizeof out - second), 0);
    EXPECT_EQ(last, 1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 4), "ManM");
    MIME_DestroyContext(context);
}

TEST(MimeDecode, UpdateRefusesAGroupWithoutRoomLeft) {
    MimeDecodeContext* context = MIME_NewContext();
    MIME_Begin(context);
    unsigned char out[5];
    int written = -1;
    EXPECT_EQ(MIME_Update(context, out, &written, 2, "TWFu", 4), 1);
    MIME_Begin(context);
    // Room for the first group only: the second is refused, never written past out.
    EXPECT_EQ(MIME_Update(context, out, &written, 5, "TWFuTWFu", 8), 1);
    MIME_DestroyContext(context);
}

std::string nonceDigest(const std::string& text) {
    char* digest = nullptr;
    EXPECT_EQ(GetNonceDigest(text.c_str(), &digest), 1);
    std::string result = digest != nullptr ? digest : "(null)";
    std::free(digest);
    return result;
}

TEST(MimeDecode, NonceDigest) {
    const struct {
        const char* nonce;
        const char* expected;
    } cases[] = {
        {"MTIzNDU2IGFiY2RlZg==", "abcdef"},        // "123456 abcdef"
        {"MTIzNDU2IGFiY2RlZiB4", "abcdef"},        // "123456 abcdef x"
        {"MTIzNDU2IGFiY2RlZjE=", "abcdef1"},       // "123456 abcdef1": the last byte is kept
        {"MTIzNDU2IGFiYwBkZWY=", "abc"},           // "123456 abc\0def": a NUL ends the text
        {"MTIzNDU2", "(null)"},                    // "123456": no blank
        {"", "(null)"},
        {"====", "(null)"},
        {"QQ", "(null)"},                          // cannot be decoded
    };
    for (const auto& c : cases) {
        EXPECT_EQ(nonceDigest(c.nonce), c.expected) << '"' << c.nonce << '"';
    }
}

}  // namespace
