/*
 * Tests the decoder for imploded data through its two callbacks, one supplying compressed bytes
 * and one taking output. Streams come from three sources: a separate Python encoder, stored seed
 * files, and bit sequences put together by hand with BitWriter where exact codes matter. The
 * decode helper connects a byte string to both callbacks and returns status and output together,
 * so the tests differ mainly in the stream, the options and the expected size.
 */
#include "installcore/explode.h"

#include "support/child_process.h"
#include "support/file_text.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::string;

// Output holds whatever the decoder delivered before it stopped, so it can be partial when status
// is not ok.
struct Decoded {
    ExplodeStatus status;
    Bytes output;
};

// The size is that of the decoded data, which the stream does not carry. The default chunk of 7
// makes refills fall in awkward places: with two five-byte trees in front, the first read ends
// inside the second tree.
Decoded decode(const ImplodeOptions& options, uint64_t size, const Bytes& data, size_t chunk = 7) {
    size_t at = 0;
    Decoded result{ExplodeStatus::ok, {}};
    result.status = explode(
        options, size,
        [&](unsigned char* buffer, size_t room) -> long {
            // Limited by the buffer, the chunk and what is left. At the end of the data this gives
            // 0, which tells the decoder that no more input is coming.
            size_t n = std::min({room, chunk, data.size() - at});
            std::copy(data.begin() + static_cast<long>(at), data.begin() + static_cast<long>(at + n), buffer);
            at += n;
            return static_cast<long>(n);
        },
        [&](const unsigned char* bytes, size_t n) {
            result.output.append(reinterpret_cast<const char*>(bytes), n);
            return true;
        });
    return result;
}

/// Bits least significant first, tree codes most significant bit first, as imploding writes them.
class BitWriter {
public:
    // For example, bits(1, 1).bits('A', 8) packs 1 | 0x41 << 1 = 0x083 into the bytes 0x83 and
    // 0x00.
    BitWriter& bits(unsigned value, int count) {
        for (int i = 0; i < count; ++i) {
            put((value >> i) & 1);
        }
        return *this;
    }
    BitWriter& code(unsigned value, int length) {
        for (int i = length - 1; i >= 0; --i) {
            put((value >> i) & 1);
        }
        return *this;
    }
    Bytes bytes() const { return bytes_; }

private:
    // Bytes fill from bit 0 upwards. A new zero byte is appended when the bit count is a multiple
    // of 8, so back() is valid and the unused high bits of the last byte stay 0.
    void put(unsigned bit) {
        if (used_ % 8 == 0) {
            bytes_ += '\0';
        }
        bytes_.back() = static_cast<char>(bytes_.back() | (bit << (used_ % 8)));
        ++used_;
    }
    Bytes bytes_;
    size_t used_ = 0;
};

// 64 values of 6 bits each: the codes count up from the highest value, so value v has code 63 - v.
const Bytes kFlatTree = "\x03\xF5\xF5\xF5\xF5";
// The fields are large window and literal tree, in that order. With both off, a stream starts with
// two trees, literals are 8 plain bits, distances have 6 low bits and the shortest match is 2
// bytes.
constexpr ImplodeOptions kSmallPlain{false, false};

/// Text, binary bytes, a long run and a repeat 6000 bytes back: every kind of code and both windows.
Bytes samplePayload() {
    Bytes data;
    for (int i = 0; i < 60; ++i) {
        data += "line " + std::to_string(i * 7919 % 1000) + ": the installer extracts every member.\n";
    }
    for (int i = 0; i < 2048; ++i) {
        data += static_cast<char>((i * 131 + i / 7) & 0xFF);
    }
    // One match copies at most 63 + 255 + 3 = 321 bytes, so a run of 700 takes several.
    data += Bytes(700, 'z');
    data += data.substr(200, 300);  // more than 4 KB back
    return data;
}

}  // namespace

// FIXTURES_DIR must be set, because a std::string cannot be built from the null pointer getenv
// returns otherwise.
TEST(Explode, DecodesEveryVariantOfAnIndependentEncoder) {
    testsupport::TempDir dir;
    Bytes payload = samplePayload();
    ASSERT_TRUE(testsupport::writeFile(dir.file("in"), payload));
    const std::string script = std::string(getenv("FIXTURES_DIR")) + "/installcore/implode.py";
    struct Variant {
        std::vector<std::string> flags;
        ImplodeOptions options;
    } variants[] = {
        {{}, {true, true}},
        {{"--small-window"}, {false, true}},
        {{"--no-literal-tree"}, {true, false}},
        {{"--small-window", "--no-literal-tree"}, {false, false}},
    };
    for (const Variant& variant : variants) {
        std::vector<std::string> argv = {"python3", script, "raw", dir.file("out"), dir.file("in")};
        argv.insert(argv.end(), variant.flags.begin(), variant.flags.end());
        ASSERT_EQ(testsupport::runCommand(argv).exitCode, 0);
        Bytes encoded = testsupport::readFile(dir.file("out")).substr(5);  // flags byte and size
        // One byte at a time forces a refill at each byte boundary, while 4096 gives the decoder
        // large blocks; both must produce the same output.
        for (size_t chunk : {size_t(1), size_t(4096)}) {
            Decoded decoded = decode(variant.options, payload.size(), encoded, chunk);
            EXPECT_EQ(decoded.status, ExplodeStatus::ok);
            // Compared inside EXPECT_TRUE, so a mismatch does not print kilobytes of binary data.
            EXPECT_TRUE(decoded.output == payload) << "variant with " << variant.flags.size() << " flags";
        }
    }
}

TEST(Explode, CodesCountUpFromTheHighestValueAndEarlyDistancesReadZeros) {
    // 'A', then a match of distance 1 and length 2, then a match reaching 4 bytes before the start.
    Bytes stream = kFlatTree + kFlatTree +
                   BitWriter()
                       .bits(1, 1).bits('A', 8)
                       .bits(0, 1).bits(0, 6).code(63 - 0, 6).code(63 - 0, 6)
                       .bits(0, 1).bits(6, 6).code(63 - 0, 6).code(63 - 1, 6)
                       .bytes();
    // The first match copies from 0 + 1 back for 0 + 2 bytes and overlaps its own output, giving
    // "AAA". The second goes 6 + 1 = 7 back from position 3, to -4, for 1 + 2 bytes, all before
    // the start, so they read as zeros: 1 + 2 + 3 = 6 bytes.
    Decoded decoded = decode(kSmallPlain, 6, stream);
    EXPECT_EQ(decoded.status, ExplodeStatus::ok);
    EXPECT_EQ(decoded.output, Bytes("AAA\0\0\0", 6));
}

TEST(Explode, LongestLengthCodeTakesAnExtraByte) {
    Bytes stream = kFlatTree + kFlatTree +
                   BitWriter()
                       .bits(1, 1).bits('x', 8)
                       .bits(0, 1).bits(0, 6).code(63 - 0, 6).code(63 - 63, 6).bits(10, 8)
                       .bytes();
    // One literal, then length code 63, which pulls in the extra byte 10, plus the minimum of 2: a
    // match of 75 bytes at distance 1 repeats the 'x' up to 76.
    Decoded decoded = decode(kSmallPlain, 1 + 63 + 10 + 2, stream);
    EXPECT_EQ(decoded.status, ExplodeStatus::ok);
    EXPECT_EQ(decoded.output, Bytes(76, 'x'));
}

// The explicit lengths on the tree strings keep embedded zero bytes, which a plain C string would
// end at. In the last row the final byte holds the flag, 4 written bits and 3 padding bits, so the
// literal finds 7 bits where it needs 8.
TEST(Explode, RefusesBadTreesAndDataThatEndsEarly) {
    struct Case {
        const char* what;
        Bytes stream;
    } cases[] = {
        {"no data", ""},
        {"a tree of 4 values where 64 are needed", Bytes("\x00\x3F", 2) + kFlatTree},
        {"a tree of more than 64 values", Bytes("\x04\xF5\xF5\xF5\xF5\xF5", 6) + kFlatTree},
        {"64 codes of one bit", Bytes("\x03\xF0\xF0\xF0\xF0", 5) + kFlatTree},
        {"a tree cut short", Bytes("\x03\xF5\xF5", 3)},
        {"trees but no codes", kFlatTree + kFlatTree},
        {"a literal cut short", kFlatTree + kFlatTree + BitWriter().bits(1, 1).bits(3, 4).bytes()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(decode(kSmallPlain, 10, c.stream).status, ExplodeStatus::badData) << c.what;
    }
}

TEST(Explode, ReportsInputErrorsAndStopsWhenTheOutputRefuses) {
    auto failing = [](unsigned char*, size_t) -> long { return -1; };
    auto ignore = [](const unsigned char*, size_t) { return true; };
    // A negative count from the input callback is a read failure and must stay distinct from 0,
    // the end of the data, which the previous test sees reported as badData.
    EXPECT_EQ(explode(kSmallPlain, 1, failing, ignore), ExplodeStatus::inputError);

    Bytes stream = kFlatTree + kFlatTree + BitWriter().bits(1, 1).bits('A', 8).bytes();
    bool given = false;
    auto input = [&](unsigned char* buffer, size_t) -> long {
        if (given) {
            return 0;
        }
        given = true;
        std::copy(stream.begin(), stream.end(), buffer);
        return static_cast<long>(stream.size());
    };
    // The stream is complete for its one byte, so the refusal is the one reason to stop.
    auto refuse = [](const unsigned char*, size_t) { return false; };
    EXPECT_EQ(explode(kSmallPlain, 1, input, refuse), ExplodeStatus::outputRefused);
}

TEST(Explode, DecodesTheFuzzSeeds) {
    const std::string seeds = std::string(getenv("FIXTURES_DIR")) + "/fuzz/explode/";
    for (const char* name : {"large_window_literal_tree", "small_window_plain"}) {
        Bytes seed = testsupport::readFile(seeds + name);
        ASSERT_GT(seed.size(), 5u) << name;
        // A seed starts with a flags byte, where 2 stands for the large window and 4 for the
        // literal tree, followed by four size bytes.
        ImplodeOptions options{(seed[0] & 2) != 0, (seed[0] & 4) != 0};
        uint64_t size = 0;
        for (int i = 4; i >= 1; --i) {
            // The size is stored lowest byte first, so the loop runs from index 4 down to 1: bytes
            // 0x10, 0x02, 0, 0 give 528. The cast stops bytes from 0x80 up from being
            // sign-extended into the higher ones.
            size = size << 8 | static_cast<unsigned char>(seed[i]);
        }
        Decoded decoded = decode(options, size, seed.substr(5));
        EXPECT_EQ(decoded.status, ExplodeStatus::ok) << name;
        EXPECT_EQ(decoded.output.size(), size) << name;
    }
}
