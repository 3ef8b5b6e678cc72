/*
 * Computes MD5 over input that arrives in pieces of any length. vr_MD5Init sets the chaining
 * values, vr_MD5Update counts bits, buffers partial blocks and transforms full ones, and
 * vr_MD5Final pads, appends the length and writes the digest. The context carries all state
 * between the calls, so each message needs its own context or a fresh vr_MD5Init.
 */
#include "digest_md5.h"

#include <cstring>

#include "secret_wipe.h"

namespace {

// Its 64 bytes are exactly the longest padding that vr_MD5Final asks for, at index 56.
const unsigned char kPadding[64] = {0x80};

inline uint32_t rotateLeft(uint32_t x, int n) {
    // n must be from 1 to 31, since shifting by 32 is undefined; kShifts stays between 4 and 23.
    return (x << n) | (x >> (32 - n));
}

inline uint32_t roundF(uint32_t x, uint32_t y, uint32_t z) { return (x & y) | (~x & z); }
inline uint32_t roundG(uint32_t x, uint32_t y, uint32_t z) { return (x & z) | (y & ~z); }
inline uint32_t roundH(uint32_t x, uint32_t y, uint32_t z) { return x ^ y ^ z; }
inline uint32_t roundI(uint32_t x, uint32_t y, uint32_t z) { return y ^ (x | ~z); }

// Per-step shift amounts and sine-derived constants of RFC 1321, steps 0 to 63.
const int kShifts[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};
const uint32_t kSines[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

void encodeWords(unsigned char* output, const uint32_t* input, unsigned int length) {
    // length counts bytes and must be a multiple of 4. The low byte goes first whatever the host's
    // byte order: 0x67452301 is written as 01 23 45 67.
    for (unsigned int i = 0, j = 0; j < length; ++i, j += 4) {
        output[j] = static_cast<unsigned char>(input[i] & 0xff);
        output[j + 1] = static_cast<unsigned char>((input[i] >> 8) & 0xff);
        output[j + 2] = static_cast<unsigned char>((input[i] >> 16) & 0xff);
        output[j + 3] = static_cast<unsigned char>((input[i] >> 24) & 0xff);
    }
}

void decodeWords(uint32_t* output, const unsigned char* input, unsigned int length) {
    // Reading single bytes also lets input start at any address, as it may point into the caller's
    // data.
    for (unsigned int i = 0, j = 0; j < length; ++i, j += 4) {
        output[i] = static_cast<uint32_t>(input[j]) | (static_cast<uint32_t>(input[j + 1]) << 8) |
                    (static_cast<uint32_t>(input[j + 2]) << 16) | (static_cast<uint32_t>(input[j + 3]) << 24);
    }
}

void transform(uint32_t state[4], const unsigned char block[64]) {
    uint32_t x[16];
    decodeWords(x, block, 64);
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    for (int step = 0; step < 64; ++step) {
        // Each round takes the 16 words in its own order: step 17 is in round 1 and uses word (5 *
        // 17 + 1) % 16 = 6 with shift 9.
        int round = step / 16;
        uint32_t mixed;
        int word;
        switch (round) {
            case 0: mixed = roundF(b, c, d); word = step; break;
            case 1: mixed = roundG(b, c, d); word = (5 * step + 1) % 16; break;
            case 2: mixed = roundH(b, c, d); word = (3 * step + 5) % 16; break;
            default: mixed = roundI(b, c, d); word = (7 * step) % 16; break;
        }
        // The additions rely on unsigned wraparound, modulo 2^32.
        uint32_t next = b + rotateLeft(a + mixed + x[word] + kSines[step], kShifts[round][step % 4]);
        a = d;
        d = c;
        c = b;
        b = next;
    }
    // Adding to the old state, not replacing it, chains this block to those before it.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    // x is a copy of the input, which can contain a password.
    wipeSecret(x, sizeof x);
}

}  // namespace

void vr_MD5Init(VR_MD5_CTX* context) {
    context->count[0] = context->count[1] = 0;
    context->state[0] = 0x67452301;
    context->state[1] = 0xefcdab89;
    context->state[2] = 0x98badcfe;
    context->state[3] = 0x10325476;
}

void vr_MD5Update(VR_MD5_CTX* context, const unsigned char* input, unsigned int length) {
    // The count is in bits: after 70 bytes it is 560, and 560 >> 3 is 70, which leaves 6 bytes in
    // the buffer.
    unsigned int index = (context->count[0] >> 3) & 0x3f;
    context->count[0] += length << 3;
    // A sum smaller than what was added means the low word wrapped, so 1 is carried. The top three
    // bits of length, lost in the shift by 3, are added to the high word separately.
    if (context->count[0] < (length << 3)) {
        context->count[1]++;
    }
    context->count[1] += length >> 29;

    unsigned int partLength = 64 - index;
    unsigned int i = 0;
    // With index 60 and length 200, 4 bytes complete the buffer, blocks at 4, 68 and 132 are
    // transformed in place, and the last 4 bytes start a new buffer.
    if (length >= partLength) {
        std::memcpy(&context->buffer[index], input, partLength);
        transform(context->state, context->buffer);
        for (i = partLength; i + 63 < length; i += 64) {
            transform(context->state, &input[i]);
        }
        index = 0;
    }
    // An empty input reaches neither memcpy.
    if (length > i) {
        std::memcpy(&context->buffer[index], &input[i], length - i);
    }
}

void vr_MD5Final(unsigned char digest[16], VR_MD5_CTX* context) {
    unsigned char bits[8];
    // Saved before padding, because vr_MD5Update counts the padding too.
    encodeWords(bits, context->count, 8);
    unsigned int index = (context->count[0] >> 3) & 0x3f;
    // Padding must end 8 bytes short of a full block: index 10 gets 46 bytes, while index 60 has
    // no room for the length and gets 60, running into the next block.
    unsigned int padLength = index < 56 ? 56 - index : 120 - index;
    vr_MD5Update(context, kPadding, padLength);
    vr_MD5Update(context, bits, 8);
    encodeWords(digest, context->state, 16);
    wipeSecret(context, sizeof *context);
}
