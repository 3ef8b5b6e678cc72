// One-way password hash: the base64 form of the password's SHA-1 digest.
#pragma once

/// Characters of a password hash, without its NUL.
constexpr int PASSWORD_HASH_LENGTH = 28;

extern "C" {
/// A new 29-byte text (free with freeString); NULL for a NULL or empty
/// password or when memory runs out.
char* hashPassword(const char* password);
/// 0 when storedHash is the hash of the password; otherwise non-zero: 1 for a
/// stored hash that cannot be one, else the sign of the first differing byte.
/// The digests are compared in constant time.
int verifyPassword(const char* password, const char* storedHash);
}
