/*
 * Compares, lowers and hashes text with ASCII rules, so the process locale has no influence. All
 * case folding goes through asciiToLower, which leaves bytes outside A to Z alone.
 */
#include "foundation/ascii.h"

char asciiToLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool isAsciiSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

int asciiCaseCompareN(const char* a, const char* b, size_t n) {
    // Also covers two null pointers, so below at most one can be null.
    if (a == b) {
        return 0;
    }
    if (!a || !b) {
        return a ? 1 : -1;
    }
    for (size_t i = 0; i < n; ++i) {
        unsigned char ca = static_cast<unsigned char>(asciiToLower(a[i]));
        unsigned char cb = static_cast<unsigned char>(asciiToLower(b[i]));
        // Stops at the first difference or at a shared terminator. For "ab" and "ABc" the third
        // step gives 0 - 99, so the shorter text sorts first.
        if (ca != cb || ca == 0) {
            return ca - cb;
        }
    }
    return 0;
}

int asciiCaseCompare(const char* a, const char* b) {
    // The largest size_t serves as no limit; the terminator ends the loop.
    return asciiCaseCompareN(a, b, static_cast<size_t>(-1));
}

bool asciiEqualsIgnoreCase(const char* a, const char* b) {
    return asciiCaseCompare(a, b) == 0;
}

bool asciiEqualsIgnoreCase(std::string_view a, std::string_view b) {
    // Lengths are compared first, so an embedded zero byte does not end the comparison as it does
    // for C strings.
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (asciiToLower(a[i]) != asciiToLower(b[i])) {
            return false;
        }
    }
    return true;
}

std::string asciiLowered(std::string_view text) {
    std::string lowered(text);
    for (char& c : lowered) {
        c = asciiToLower(c);
    }
    return lowered;
}

size_t AsciiCaseHash::operator()(std::string_view text) const {
    // FNV-1a over the lowered bytes.
    size_t hash = 14695981039346656037ull;
    // Lowering each byte first gives names that AsciiCaseEqual treats as equal the same hash,
    // which a hash container requires.
    for (char c : text) {
        hash ^= static_cast<unsigned char>(asciiToLower(c));
        hash *= 1099511628211ull;
    }
    return hash;
}
