#include "foundation/password_hash.h"

#include <cstdlib>
#include <cstring>

#include "foundation/base64.h"
#include "foundation/sha1.h"

namespace {

/// The sign of the first differing byte (a minus b), looking at every byte
/// whatever the data, so the time taken tells nothing about the match.
int compareInConstantTime(const unsigned char* a, const unsigned char* b, int length) {
    int result = 0;
    for (int i = 0; i < length; ++i) {
        int difference = static_cast<int>(a[i]) - static_cast<int>(b[i]);
        int sign = (difference > 0) - (difference < 0);
        int undecided = (result == 0);
        result += undecided * sign;
    }
    return result;
}

}  // namespace

char* hashPassword(const char* password) {
    unsigned char digest[SHA1_LENGTH];
    if (SHA1_OfText(digest, password) != 0) {
        return nullptr;
    }
    char* hash = static_cast<char*>(malloc(PASSWORD_HASH_LENGTH + 1));
    if (hash) {
        base64EncodeBlock(digest, hash, SHA1_LENGTH);
    }
    return hash;
}

int verifyPassword(const char* password, const char* storedHash) {
    if (!storedHash || strnlen(storedHash, PASSWORD_HASH_LENGTH + 2) > PASSWORD_HASH_LENGTH + 1) {
        return 1;
    }
    unsigned char digest[SHA1_LENGTH];
    if (SHA1_OfText(digest, password) != 0) {
        return 1;
    }
    // At most 29 characters: seven groups, 21 bytes.
    unsigned char stored[24];
    if (base64Decode(storedHash, stored) != SHA1_LENGTH) {
        return 1;
    }
    return compareInConstantTime(digest, stored, SHA1_LENGTH);
}
