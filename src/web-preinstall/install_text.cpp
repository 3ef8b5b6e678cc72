/*
 * Turns text into narrower forms: percent escapes appended to a URI, base64 through the shared
 * block encoder, and a host name cut to its first label. The functions keep no state between
 * calls, so they can be used in any order.
 */
#include "web-preinstall/install_text.h"

#include <cstdlib>
#include <cstring>

#include "foundation/base64.h"
#include "web-preinstall/install_shell.h"

const char installuuset[65] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

namespace {

const char HEX_DIGITS[] = "0123456789ABCDEF";

bool keptInUri(unsigned char c) {
    return c == '-' || c == '.' || c == '/' || c == '@' || c == '_' || (c >= '0' && c <= '9') ||
           (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

int escape_ldap_uri(char* destination, size_t destinationSize, const char* source) {
    if (!destination || !source || destinationSize == 0) {
        return -1;
    }
    size_t end = strnlen(destination, destinationSize);
    // Without a NUL inside the buffer there is no text to append to, and the buffer is left as it
    // is.
    if (end == destinationSize) {
        return -1;
    }
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(source); *c; ++c) {
        size_t needed = keptInUri(*c) ? 1 : 3;
        // One byte stays reserved for the NUL. With size 8 and end 5, an escape is refused (5 + 3
        // = 8) while a kept byte fits (5 + 1 = 6).
        if (end + needed >= destinationSize) {
            destination[end] = '\0';
            return -1;
        }
        if (needed == 1) {
            destination[end++] = static_cast<char>(*c);
        } else {
            destination[end++] = '%';
            destination[end++] = HEX_DIGITS[*c >> 4];
            destination[end++] = HEX_DIGITS[*c & 15];
        }
    }
    destination[end] = '\0';
    return 0;
}

int do_uuencode(const unsigned char* input, char* output, int count) {
    return base64EncodeBlock(input, output, count);
}

char* httpconf_makevalid_hostname(char* host) {
    const char* dot = host ? strchr(host, '.') : nullptr;
    if (!dot) {
        return host;
    }
    size_t metachar = strcspn(host, SHELL_METACHARACTERS);
    size_t firstLabel = static_cast<size_t>(dot - host);
    if (metachar < firstLabel || host[metachar] == '\0') {
        return host;
    }
    // The extra zeroed byte ends the label. The result is null when memory runs out, and only a
    // pointer other than host is the caller's to free.
    char* label = static_cast<char*>(calloc(firstLabel + 1, 1));
    if (label) {
        memcpy(label, host, firstLabel);
    }
    return label;
}
