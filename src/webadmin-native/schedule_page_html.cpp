/*
 * Fills values into markup and writes it to standard output. Text is escaped as a PieceValue is
 * constructed, so writePiece can insert it unchanged; attributeWord is the one way around the
 * escaping. writePiece builds the whole piece in memory before writing it.
 */
#include "webadmin-native/schedule_page_html.h"

#include <cctype>
#include <cstdio>

namespace schedulepage {

std::string htmlEscape(const char* value) {
    std::string escaped;
    for (const char* c = value ? value : ""; *c; ++c) {
        // An apostrophe passes through unchanged, so attributes that take values need double
        // quotes.
        switch (*c) {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        case '"': escaped += "&quot;"; break;
        default: escaped += *c;
        }
    }
    return escaped;
}

std::string percentEncode(const char* value) {
    static const char HEX[] = "0123456789ABCDEF";
    std::string encoded;
    // Unsigned bytes keep isalnum and the HEX index in range: 0xC3 splits into 12 and 3 and gives
    // %C3.
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(value ? value : ""); *c; ++c) {
        if (isalnum(*c) || *c == '-' || *c == '.' || *c == '_' || *c == '~') {
            encoded += static_cast<char>(*c);
        } else {
            encoded += '%';
            encoded += HEX[*c >> 4];
            encoded += HEX[*c & 0x0f];
        }
    }
    return encoded;
}

PieceValue PieceValue::attributeWord(bool on, const char* word) {
    // The private default constructor skips htmlEscape, so word must be a fixed word and not
    // outside text.
    PieceValue value;
    value.text_ = on ? word : "";
    return value;
}

void writePiece(const char* piece, std::initializer_list<PieceValue> values) {
    std::string out;
    const PieceValue* next = values.begin();
    for (const char* c = piece; *c; ++c) {
        if (c[0] == '%' && c[1] == '%') {
            out += '%';
            ++c;
        } else if (c[0] == '%' && c[1] == 's') {
            // A %s without a value left writes nothing, and surplus values are ignored.
            if (next != values.end()) {
                out += next->text();
                ++next;
            }
            ++c;
        } else {
            out += *c;
        }
    }
    fwrite(out.data(), 1, out.size(), stdout);
}

}  // namespace schedulepage
