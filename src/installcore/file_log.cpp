/*
 * Converts installed paths to log names and back, so that a path survives being written and parsed
 * again. fileLogKey escapes only when needsEncoding demands it, and its leading mark tells
 * fileLogPath to decode. The two must change together, or removal would look for the wrong paths.
 */
#include "installcore/file_log.h"

namespace {

constexpr char kEncodedMark = '%';
constexpr char kHexDigits[] = "0123456789ABCDEF";

/// Bytes that end a name or vanish when the log is read back.
bool breaksName(unsigned char c) {
    // The unsigned type keeps bytes from 0x80 up, as in UTF-8, from comparing below a space.
    return c <= ' ' || c == 0x7f || c == '=' || c == ':' || c == '?';
}

bool needsEscape(unsigned char c) {
    return breaksName(c) || c == kEncodedMark;
}

bool needsEncoding(std::string_view path) {
    if (path.empty()) {
        return false;
    }
    char first = path.front();
    if (first == kEncodedMark || first == '#' || first == '[') {
        return true;
    }
    // A "%" further in does not count: "a%20b" is stored and read back unchanged, as it lacks the
    // leading mark.
    for (char c : path) {
        if (breaksName(static_cast<unsigned char>(c))) {
            return true;
        }
    }
    return false;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

}  // namespace

std::string fileLogKey(std::string_view path) {
    if (!needsEncoding(path)) {
        return std::string(path);
    }
    std::string key(1, kEncodedMark);
    key.reserve(path.size() + 8);
    for (char c : path) {
        auto byte = static_cast<unsigned char>(c);
        if (needsEscape(byte)) {
            // With the mark, "a b%" becomes "%a%20b%25".
            key += kEncodedMark;
            key += kHexDigits[byte >> 4];
            key += kHexDigits[byte & 0xf];
        } else {
            key += c;
        }
    }
    return key;
}

std::string fileLogPath(std::string_view key) {
    if (key.empty() || key.front() != kEncodedMark) {
        return std::string(key);
    }
    std::string path;
    path.reserve(key.size());
    for (size_t i = 1; i < key.size(); ++i) {
        // Both digits must exist: in "%a%2" the trailing "%2" is kept literally.
        int high = i + 2 < key.size() ? hexValue(key[i + 1]) : -1;
        int low = high >= 0 ? hexValue(key[i + 2]) : -1;
        if (key[i] == kEncodedMark && low >= 0) {
            path += static_cast<char>(high << 4 | low);
            i += 2;
        } else {
            path += key[i];  // not an escape: kept as written
        }
    }
    return path;
}

std::string fileLogCrc(unsigned long crc) {
    // fileBegin compares this decimal text with the recorded value, so the format must stay
    // stable.
    return std::to_string(crc);
}
