// SHA-1 (FIPS 180-1), the digest under the password hash.
#pragma once

#include <cstdint>

/// The state of one running digest; used by one caller at a time.
struct SHA1Context {
    uint32_t H[5];   ///< intermediate hash value
    uint32_t W[80];  ///< the current block (first 16 words) and the message schedule
    int lenW;        ///< bytes collected in the current block
    uint32_t sizeHi; ///< message length in bits, high word
    uint32_t sizeLo; ///< message length in bits, low word
};

SHA1Context* SHA1_Reset(SHA1Context* context);
void SHA1_Add(SHA1Context* context, const void* bytes, int length);
/// Compresses the 64 collected bytes into H.
void SHA1_Compress(SHA1Context* context);
/// Pads, writes the 20 digest bytes, sets *length to 20 and resets the context.
/// A digest buffer smaller than 20 bytes is a programming error: the program stops.
void SHA1_End(SHA1Context* context, unsigned char* digest, int* length, int maxDigestLen);
/// A new context that still needs SHA1_Reset; NULL when memory runs out.
SHA1Context* SHA1_Alloc();
/// A new copy of the context; NULL when memory runs out.
SHA1Context* SHA1_Copy(const SHA1Context* context);
void SHA1_Free(SHA1Context* context, int freeIt);
/// Digest of length bytes into a 20-byte buffer: 0 done, 1 nothing done
/// (NULL buffer or bytes, or no bytes).
int SHA1_OfBuffer(unsigned char* digest, const unsigned char* bytes, int length);
/// SHA1_OfBuffer of the text without its NUL (so 1 for the empty text).
int SHA1_OfText(unsigned char* digest, const char* text);

constexpr int SHA1_LENGTH = 20;
