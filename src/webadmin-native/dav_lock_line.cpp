#include "webadmin-native/dav_lock_line.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <unicode/utf8.h>

namespace {

/// The value with "%", the field separator "|", the control characters and
/// each byte outside valid UTF-8 written as in a URL; other bytes stay as they are.
std::string fieldValue(const char* value) {
    static const char HEX[] = "0123456789ABCDEF";
    const auto* bytes = reinterpret_cast<const uint8_t*>(value);
    const size_t size = strlen(value);
    std::string escaped;
    for (size_t i = 0; i < size;) {
        const size_t start = i;
        UChar32 codePoint;
        U8_NEXT(bytes, i, size, codePoint);
        if (codePoint < 0 || codePoint == '%' || codePoint == '|' || codePoint < 0x20 || codePoint == 0x7F) {
            for (size_t byte = start; byte < i; ++byte) {
                escaped += '%';
                escaped += HEX[bytes[byte] >> 4];
                escaped += HEX[bytes[byte] & 0x0F];
            }
        } else {
            escaped.append(value + start, i - start);
        }
    }
    return escaped;
}

/// Seconds from now to the expiry, negative once passed; times too far apart
/// for a long give its most negative or largest value.
long secondsLeft(int64_t expiry, time_t now) {
    long left;
    if (__builtin_sub_overflow(expiry, static_cast<int64_t>(now), &left)) {
        return expiry < 0 ? LONG_MIN : LONG_MAX;
    }
    return left;
}

}  // namespace

std::string lockLine(const orws_dav_lock& lock, time_t now) {
    std::string line = "url=" + fieldValue(lock.url ? lock.url : "");
    line += "|owner=" + fieldValue(lock.owner ? lock.owner : "-");
    line += std::string("|lockscope=") + (lock.scope == 0 || lock.scope == 1 ? "Exclusive" : "Shared");
    line += "|timeout=";
    line += lock.expiry == 0 ? std::string("DOES NOT EXPIRE") : std::to_string(secondsLeft(lock.expiry, now));
    line += "|opaquelocktoken=";
    if (lock.token) {
        char token[ORWS_DAV_LOCKTOKEN_TEXT_SIZE];
        orws_dav_admin_format_locktoken(token, lock.token);
        line += token;
    }
    return line;
}
