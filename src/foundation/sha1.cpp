/*
 * Computes a SHA-1 digest over bytes that may arrive in pieces. SHA1_Reset must come first, then
 * any number of SHA1_Add calls, then SHA1_End. addByte packs each byte into the current block and
 * calls SHA1_Compress whenever 64 are collected, so the pieces' sizes do not affect the digest.
 * SHA1_OfBuffer and SHA1_OfText run the whole sequence on a context of their own.
 */
#include "foundation/sha1.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr uint32_t INITIAL_HASH[5] = {0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u, 0xC3D2E1F0u};

// bits must be from 1 to 31, since a shift by 32 is undefined for a 32-bit word. The calls here
// use 1, 5 and 30.
uint32_t rotateLeft(uint32_t word, int bits) {
    return (word << bits) | (word >> (32 - bits));
}

// Bytes enter a word from the right, so the first ends up highest: 61 62 63 80 becomes 0x61626380.
// Four shifts push out whatever the word held before, so W needs no clearing between blocks. lenW
// stays from 0 to 63 between calls.
void addByte(SHA1Context* context, unsigned char byte) {
    uint32_t& word = context->W[context->lenW / 4];
    word = (word << 8) | byte;
    if (++context->lenW == 64) {
        SHA1_Compress(context);
        context->lenW = 0;
    }
    // The length is counted in bits over two words. sizeLo grows in steps of 8 and so meets 0
    // exactly when it wraps, after 512 MiB, and the carry goes to sizeHi.
    context->sizeLo += 8;
    if (context->sizeLo == 0) {
        ++context->sizeHi;
    }
}

}  // namespace

SHA1Context* SHA1_Reset(SHA1Context* context) {
    memcpy(context->H, INITIAL_HASH, sizeof INITIAL_HASH);
    memset(context->W, 0, sizeof context->W);
    context->lenW = 0;
    context->sizeHi = 0;
    context->sizeLo = 0;
    return context;
}

// A length of zero or less adds nothing.
void SHA1_Add(SHA1Context* context, const void* bytes, int length) {
    const unsigned char* data = static_cast<const unsigned char*>(bytes);
    for (int i = 0; i < length; ++i) {
        addByte(context, data[i]);
    }
}

void SHA1_Compress(SHA1Context* context) {
    uint32_t* W = context->W;
    // Extends the 16 message words to 80 in place; W[16], for example, comes from W[13], W[8],
    // W[2] and W[0]. Words 0 to 15 stay as they are, and the next block overwrites them.
    for (int t = 16; t < 80; ++t) {
        W[t] = rotateLeft(W[t - 3] ^ W[t - 8] ^ W[t - 14] ^ W[t - 16], 1);
    }
    uint32_t a = context->H[0], b = context->H[1], c = context->H[2], d = context->H[3], e = context->H[4];
    for (int t = 0; t < 80; ++t) {
        uint32_t f, k;
        // The mixing function changes every 20 rounds: b picks between c and d, then parity, then
        // the majority of the three, then parity again.
        if (t < 20) {
            f = (b & c) | (~b & d);
            k = 0x5A827999u;
        } else if (t < 40) {
            f = b ^ c ^ d;
            k = 0x6ED9EBA1u;
        } else if (t < 60) {
            f = (b & c) | (b & d) | (c & d);
            k = 0x8F1BBCDCu;
        } else {
            f = b ^ c ^ d;
            k = 0xCA62C1D6u;
        }
        // Unsigned sums wrap modulo 2^32, which the algorithm requires. temp is taken before the
        // shifting below because it needs the old a and e.
        uint32_t temp = rotateLeft(a, 5) + f + e + W[t] + k;
        e = d;
        d = c;
        c = rotateLeft(b, 30);
        b = a;
        a = temp;
    }
    // Adding to the earlier hash, instead of replacing it, chains each block to all those before
    // it.
    context->H[0] += a;
    context->H[1] += b;
    context->H[2] += c;
    context->H[3] += d;
    context->H[4] += e;
}

void SHA1_End(SHA1Context* context, unsigned char* digest, int* length, int maxDigestLen) {
    if (maxDigestLen < SHA1_LENGTH) {
        fputs("SHA1_End: assertion failed: maxDigestLen >= 20\n", stderr);
        abort();
    }
    // The length must be saved before padding starts, because the padding goes through SHA1_Add
    // and is counted as well.
    unsigned char bitLength[8];
    for (int i = 0; i < 4; ++i) {
        bitLength[i] = static_cast<unsigned char>(context->sizeHi >> (24 - 8 * i));
        bitLength[4 + i] = static_cast<unsigned char>(context->sizeLo >> (24 - 8 * i));
    }
    const unsigned char pad = 0x80, zero = 0;
    SHA1_Add(context, &pad, 1);
    // Leaves exactly 8 bytes of the block for the length. After "abc" and the 0x80 byte, 52 zeros
    // follow. After a 60-byte message the zeros first fill that block, which is compressed, and
    // then 56 more start another.
    while (context->lenW != 56) {
        SHA1_Add(context, &zero, 1);
    }
    SHA1_Add(context, bitLength, 8);
    for (int i = 0; i < SHA1_LENGTH; ++i) {
        // Writes each word with its highest byte first: digest[5] is H[1] shifted right by 16.
        digest[i] = static_cast<unsigned char>(context->H[i / 4] >> (24 - 8 * (i % 4)));
    }
    *length = SHA1_LENGTH;
    // The context can start another message without a separate reset.
    SHA1_Reset(context);
}

SHA1Context* SHA1_Alloc() {
    return static_cast<SHA1Context*>(malloc(sizeof(SHA1Context)));
}

SHA1Context* SHA1_Copy(const SHA1Context* context) {
    SHA1Context* copy = SHA1_Alloc();
    if (copy) {
        *copy = *context;
    }
    return copy;
}

// With freeIt 0 nothing happens at all; a context that did not come from malloc must be passed
// that way.
void SHA1_Free(SHA1Context* context, int freeIt) {
    if (freeIt) {
        free(context);
    }
}

// A refused call leaves digest untouched, so the return value has to be checked before the digest
// is used.
int SHA1_OfBuffer(unsigned char* digest, const unsigned char* bytes, int length) {
    if (!digest || !bytes || length <= 0) {
        return 1;
    }
    SHA1Context context;
    SHA1_Reset(&context);
    SHA1_Add(&context, bytes, length);
    int written = 0;
    SHA1_End(&context, digest, &written, SHA1_LENGTH);
    return 0;
}

int SHA1_OfText(unsigned char* digest, const char* text) {
    if (!digest || !text) {
        return 1;
    }
    return SHA1_OfBuffer(digest, reinterpret_cast<const unsigned char*>(text), static_cast<int>(strlen(text)));
}
