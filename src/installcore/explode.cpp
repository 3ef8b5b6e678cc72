#include "installcore/explode.h"

#include <algorithm>
#include <array>
#include <vector>

namespace {

constexpr int kMaxCodeLength = 16;
constexpr int kLiteralSymbols = 256;
constexpr int kLengthSymbols = 64;
constexpr int kDistanceSymbols = 64;
constexpr int kLongLengthCode = 63;
constexpr size_t kRingSize = 32768;  // larger than the 8 KB window plus the longest match

/// Reads the compressed data a few bits at a time, least significant bit first.
class BitReader {
public:
    explicit BitReader(const ExplodeInput& input) : input_(input) {}

    /// The next `count` bits (at most 8), or -1 at the end of the data or on a
    /// read error (failed() tells which).
    int read(int count) {
        while (held_ < count) {
            if (next_ == end_ && !refill()) {
                return -1;
            }
            bits_ |= static_cast<uint32_t>(buffer_[next_++]) << held_;
            held_ += 8;
        }
        int value = static_cast<int>(bits_ & ((1u << count) - 1));
        bits_ >>= count;
        held_ -= count;
        return value;
    }

    bool failed() const { return failed_; }

private:
    bool refill() {
        long n = input_(buffer_.data(), buffer_.size());
        if (n < 0) {
            failed_ = true;
        }
        if (n <= 0) {
            return false;
        }
        next_ = 0;
        end_ = static_cast<size_t>(n);
        return true;
    }

    const ExplodeInput& input_;
    std::array<unsigned char, 4096> buffer_{};
    size_t next_ = 0;
    size_t end_ = 0;
    uint32_t bits_ = 0;
    int held_ = 0;
    bool failed_ = false;
};

/// A Shannon-Fano code as imploding defines it: values sorted by bit length
/// (ties by value), and the longest lengths, from the last value backwards,
/// take the smallest codes. Codes of one length are therefore a contiguous
/// range that lists its values from the highest down.
class ShannonFanoTree {
public:
    /// Reads the tree's run-length coded bit lengths for `symbols` values.
    bool read(BitReader& reader, int symbols) {
        int pairs = reader.read(8);
        std::vector<int> lengths;
        for (int i = 0; i <= pairs; ++i) {
            int pair = reader.read(8);
            if (pair < 0) {
                return false;
            }
            lengths.insert(lengths.end(), static_cast<size_t>(pair >> 4) + 1, (pair & 15) + 1);
            if (lengths.size() > static_cast<size_t>(symbols)) {
                return false;
            }
        }
        return pairs >= 0 && lengths.size() == static_cast<size_t>(symbols) && assignCodes(lengths);
    }

    /// The next value, or -1 when the bits match no code.
    int decode(BitReader& reader) const {
        unsigned code = 0;
        for (int length = 1; length <= kMaxCodeLength; ++length) {
            int bit = reader.read(1);
            if (bit < 0) {
                return -1;
            }
            code = (code << 1) | static_cast<unsigned>(bit);
            if (code >= first_[length] && code - first_[length] < count_[length]) {
                return symbols_[offset_[length] + code - first_[length]];
            }
        }
        return -1;
    }

private:
    bool assignCodes(const std::vector<int>& lengths) {
        symbols_.resize(lengths.size());
        for (size_t i = 0; i < symbols_.size(); ++i) {
            symbols_[i] = static_cast<int>(i);
        }
        // Longest first, highest value first: the order in which codes count up from 0.
        std::stable_sort(symbols_.begin(), symbols_.end(),
                         [&](int a, int b) { return lengths[a] > lengths[b] || (lengths[a] == lengths[b] && a > b); });
        uint32_t code = 0;
        uint32_t increment = 0;
        int lastLength = 0;
        for (size_t i = 0; i < symbols_.size(); ++i) {
            code += increment;
            int length = lengths[symbols_[i]];
            if (length != lastLength) {
                lastLength = length;
                increment = 1u << (kMaxCodeLength - length);
                // A shorter code must start on its own boundary, or it would be a prefix of a longer one.
                if (code % increment != 0) {
                    return false;
                }
                first_[length] = code >> (kMaxCodeLength - length);
                offset_[length] = static_cast<unsigned>(i);
            }
            if (code > 0xFFFF) {
                return false;
            }
            ++count_[length];
        }
        return true;
    }

    std::vector<int> symbols_;
    std::array<unsigned, kMaxCodeLength + 1> first_{};
    std::array<unsigned, kMaxCodeLength + 1> offset_{};
    std::array<unsigned, kMaxCodeLength + 1> count_{};
};

/// The decoded bytes: a ring that doubles as the sliding dictionary and is
/// handed to the output whenever it wraps. It starts zeroed, so distances
/// before the first byte read zeros.
class OutputWindow {
public:
    explicit OutputWindow(const ExplodeOutput& output) : output_(output), ring_(kRingSize, 0) {}

    uint64_t produced() const { return produced_; }

    bool put(unsigned char byte) {
        ring_[produced_ % kRingSize] = byte;
        ++produced_;
        return produced_ % kRingSize != 0 || flush();
    }

    bool copy(size_t distance, size_t length, uint64_t limit) {
        for (; length > 0 && produced_ < limit; --length) {
            if (!put(ring_[(produced_ + kRingSize - distance) % kRingSize])) {
                return false;
            }
        }
        return true;
    }

    bool flush() {
        size_t start = flushed_ % kRingSize;
        size_t size = static_cast<size_t>(produced_ - flushed_);
        flushed_ = produced_;
        return size == 0 || output_(ring_.data() + start, size);
    }

private:
    const ExplodeOutput& output_;
    std::vector<unsigned char> ring_;
    uint64_t produced_ = 0;
    uint64_t flushed_ = 0;
};

}  // namespace

ExplodeStatus explode(const ImplodeOptions& options, uint64_t outputSize,
                      const ExplodeInput& input, const ExplodeOutput& output) {
    BitReader reader(input);
    auto endOfData = [&] { return reader.failed() ? ExplodeStatus::inputError : ExplodeStatus::badData; };

    ShannonFanoTree literals, lengths, distances;
    if ((options.literalTree && !literals.read(reader, kLiteralSymbols)) ||
        !lengths.read(reader, kLengthSymbols) || !distances.read(reader, kDistanceSymbols)) {
        return endOfData();
    }
    const int distanceLowBits = options.largeWindow ? 7 : 6;
    const size_t minimumMatch = options.literalTree ? 3 : 2;

    OutputWindow window(output);
    while (window.produced() < outputSize) {
        int isLiteral = reader.read(1);
        if (isLiteral < 0) {
            return endOfData();
        }
        if (isLiteral) {
            int byte = options.literalTree ? literals.decode(reader) : reader.read(8);
            if (byte < 0) {
                return endOfData();
            }
            if (!window.put(static_cast<unsigned char>(byte))) {
                return ExplodeStatus::outputRefused;
            }
            continue;
        }
        int low = reader.read(distanceLowBits);
        int high = low < 0 ? -1 : distances.decode(reader);
        int length = high < 0 ? -1 : lengths.decode(reader);
        int extra = length == kLongLengthCode ? reader.read(8) : 0;
        if (length < 0 || extra < 0) {
            return endOfData();
        }
        size_t distance = ((static_cast<size_t>(high) << distanceLowBits) | static_cast<size_t>(low)) + 1;
        if (!window.copy(distance, static_cast<size_t>(length + extra) + minimumMatch, outputSize)) {
            return ExplodeStatus::outputRefused;
        }
    }
    return window.flush() ? ExplodeStatus::ok : ExplodeStatus::outputRefused;
}
