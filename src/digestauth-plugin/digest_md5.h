// MD5 (RFC 1321) under the plug-in's own prefix, so it cannot clash with the host's.
#pragma once

#include <cstdint>

#include "digestauth_export.h"

struct VR_MD5_CTX {
    uint32_t state[4];       ///< chaining values A, B, C, D
    uint32_t count[2];       ///< bits hashed so far, modulo 2^64, low word first
    unsigned char buffer[64];  ///< input not yet transformed
};

DIGESTAUTH_EXPORT void vr_MD5Init(VR_MD5_CTX* context);
DIGESTAUTH_EXPORT void vr_MD5Update(VR_MD5_CTX* context, const unsigned char* input, unsigned int length);
/// Writes the digest and wipes the whole context.
DIGESTAUTH_EXPORT void vr_MD5Final(unsigned char digest[16], VR_MD5_CTX* context);
