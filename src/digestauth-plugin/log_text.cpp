/*
 * Copies a text byte by byte, escaping control bytes.
 */
#include "log_text.h"

LogText::LogText(const char* text) {
    if (text == nullptr) {
        text_ = "(null)";
        return;
    }
    static const char kHexDigits[] = "0123456789abcdef";
    for (; *text != '\0'; ++text) {
        auto byte = static_cast<unsigned char>(*text);
        // A newline, 0x0a, becomes \0a; bytes from 0x80 up pass unchanged.
        if (byte < 0x20 || byte == 0x7f) {
            text_ += '\\';
            text_ += kHexDigits[byte >> 4];
            text_ += kHexDigits[byte & 0xf];
        } else {
            text_ += *text;
        }
    }
}
