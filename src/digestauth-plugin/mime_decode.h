// A stepwise Base64 (RFC 2045) decoder with a context, and the digest part of a
// Base64-encoded nonce. Memory comes from the host's allocator.
#pragma once

#include "digestauth_export.h"

struct MimeDecodeContext {
    int pending;              ///< characters collected towards the next group of four
    unsigned char chars[4];
};

/// NULL when no memory can be had.
DIGESTAUTH_EXPORT MimeDecodeContext* MIME_NewContext();
DIGESTAUTH_EXPORT void MIME_DestroyContext(MimeDecodeContext* context);
DIGESTAUTH_EXPORT int MIME_Begin(MimeDecodeContext* context);
/// Decodes the complete groups of the text into out and keeps an incomplete one.
/// 1 when a group is complete and out has fewer than 3 bytes of room left.
DIGESTAUTH_EXPORT int MIME_Update(MimeDecodeContext* context, unsigned char* out, int* written, int outSize,
                                  const char* text, int textLength);
/// Decodes the pending group padded with "="; 1 when one is pending and outSize is below 3.
DIGESTAUTH_EXPORT int MIME_End(MimeDecodeContext* context, unsigned char* out, int* written, int outSize);
/// A new buffer (not NUL-terminated) with the decoded text; NULL on failure.
DIGESTAUTH_EXPORT unsigned char* MIME_AsciiToData(const char* text, int* length);
/// out = a copy (C library allocator) of the second blank-separated token of the
/// decoded nonce, NULL when there is none; always 1.
DIGESTAUTH_EXPORT int GetNonceDigest(const char* text, char** out);
