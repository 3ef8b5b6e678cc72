/*
 * Turns a NUL-terminated text into a 64-bit value that depends on a key held by the process.
 * keyedTextHash seeds a SipState from processKey, absorbs the text eight bytes at a time, then
 * mixes and folds the state. The key is drawn on first use and stays fixed, so equal texts agree
 * within the process, but values must not be stored for a later run.
 */
#include "webadmin-native/keyed_text_hash.h"

#include <chrono>
#include <cstring>
#include <sys/random.h>
#include <unistd.h>

namespace {

struct SipKey {
    uint64_t k0;
    uint64_t k1;
};

/// Without the kernel's random bytes, the clock, the process and where its
/// memory lies still make a key that a file's writer does not know beforehand.
SipKey drawKey() {
    SipKey key{};
    // A failed call and a short read both end up here, so a partly filled key is never used as it
    // is.
    if (getrandom(&key, sizeof key, 0) != static_cast<ssize_t>(sizeof key)) {
        key.k0 = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                 static_cast<uint64_t>(getpid());
        key.k1 = reinterpret_cast<uintptr_t>(&key) ^ reinterpret_cast<uintptr_t>(&drawKey);
    }
    return key;
}

const SipKey& processKey() {
    // C++ initialises a local static once even when threads race here, so they all hash under the
    // same key.
    static const SipKey key = drawKey();
    return key;
}

// bits must lie between 1 and 63, since shifting a 64-bit value by 64 is undefined.
uint64_t rotate(uint64_t x, int bits) {
    return (x << bits) | (x >> (64 - bits));
}

struct SipState {
    uint64_t v0, v1, v2, v3;

    void round() {
        v0 += v1;
        v1 = rotate(v1, 13) ^ v0;
        v0 = rotate(v0, 32);
        v2 += v3;
        v3 = rotate(v3, 16) ^ v2;
        v0 += v3;
        v3 = rotate(v3, 21) ^ v0;
        v2 += v1;
        v1 = rotate(v1, 17) ^ v2;
        v2 = rotate(v2, 32);
    }

    void absorb(uint64_t word) {
        v3 ^= word;
        round();
        round();
        v0 ^= word;
    }
};

/// Eight bytes, little-endian.
uint64_t wordAt(const unsigned char* bytes, size_t count) {
    // count may be 0 to 8. Shifting fixes the byte order on any machine: bytes 61 62 give 0x6261,
    // and a count of 0 gives 0.
    uint64_t word = 0;
    for (size_t i = 0; i < count; ++i) {
        word |= uint64_t(bytes[i]) << (8 * i);
    }
    return word;
}

}  // namespace

uint64_t keyedTextHash(const char* text) {
    const SipKey& key = processKey();
    SipState state{key.k0 ^ 0x736f6d6570736575ULL, key.k1 ^ 0x646f72616e646f6dULL,
                   key.k0 ^ 0x6c7967656e657261ULL, key.k1 ^ 0x7465646279746573ULL};
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    const size_t length = strlen(text);
    size_t at = 0;
    for (; at + 8 <= length; at += 8) {
        state.absorb(wordAt(bytes + at, 8));
    }
    // At most seven bytes remain, so the top byte is free for the length modulo 256. A 10-byte
    // text leaves two bytes in the low end and puts 0x0a on top; an 8-byte text ends with a word
    // holding only its length.
    state.absorb(wordAt(bytes + at, length - at) | (uint64_t(length & 0xff) << 56));
    state.v2 ^= 0xff;
    for (int i = 0; i < 4; ++i) {
        state.round();
    }
    return state.v0 ^ state.v1 ^ state.v2 ^ state.v3;
}
