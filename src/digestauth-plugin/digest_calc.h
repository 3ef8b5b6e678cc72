// The HTTP Digest (RFC 2617) computations: H(A1) and the request digest in text form.
#pragma once

#include <cstddef>

#include "digestauth_export.h"

constexpr size_t kHashLength = 16;
/// 32 lower-case hexadecimal digits and the NUL.
constexpr size_t kHashHexSize = 33;

DIGESTAUTH_EXPORT void CvtHex(const unsigned char bin[kHashLength], char hex[kHashHexSize]);

/// H(A1). An algorithm of "md5-sess" in any case hashes the hexadecimal form of
/// MD5(user:realm:password) with the nonce and cnonce, as HTTP clients do.
/// NULL texts count as empty.
DIGESTAUTH_EXPORT void DigestCalcHA1(const char* alg, const char* user, const char* realm, const char* password,
                                     const char* nonce, const char* cnonce, char sessionKey[kHashHexSize]);

/// The request digest; without qop the RFC 2069 form. ha1 and hEntity are 32-byte
/// hexadecimal texts; only the exact qop "auth-int" puts ":" and hEntity (32 zero
/// bytes when NULL) into H(A2). Other NULL texts count as empty.
DIGESTAUTH_EXPORT void DigestCalcResponse(const char* ha1, const char* nonce, const char* nonceCount,
                                          const char* cnonce, const char* qop, const char* method,
                                          const char* digestUri, const char* hEntity,
                                          char response[kHashHexSize]);
