#include "webadmin-native/dav_lock_line.h"

#include <climits>
#include <cstdint>

namespace {

/// The value with "%", the field separator "|" and the control characters
/// written as in a URL; other bytes stay as they are.
std::string fieldValue(const char* value) {
    static const char HEX[] = "0123456789ABCDEF";
    std::string escaped;
    for (const char* c = value; *c; ++c) {
        unsigned char byte = static_cast<unsigned char>(*c);
        if (byte == '%' || byte == '|' || byte < 0x20 || byte == 0x7F) {
            escaped += '%';
            escaped += HEX[byte >> 4];
            escaped += HEX[byte & 0x0F];
        } else {
            escaped += *c;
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
