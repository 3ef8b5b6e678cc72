/*
 * Turns bytes into base64 text and back. Encoding packs three bytes at a time into a 24-bit group
 * and passes its four characters through FoldingWriter, which breaks lines if asked to; decoding
 * takes four characters at a time and knows nothing of folded lines, so a newline or blank in its
 * input is an error.
 */
#include "foundation/base64.h"

namespace {

const char ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr int FOLD_AFTER = 76;
constexpr int COLUMN_AFTER_FOLD = 2;

/// Writes characters into the output and folds the lines when asked to.
class FoldingWriter {
public:
    FoldingWriter(char* output, int column) : output_(output), column_(column) {}

    void put(char c) {
        if (column_ >= 0) {
            // Checked before the character goes out: from column 0 the first line takes 77
            // characters, while a continuation line counts from 2 and takes 75 after its blank.
            if (column_ > FOLD_AFTER) {
                output_[written_++] = '\n';
                output_[written_++] = ' ';
                column_ = COLUMN_AFTER_FOLD;
            }
            ++column_;
        }
        output_[written_++] = c;
    }

    int finish() {
        // The terminator is not counted, so the output needs one byte more than the returned
        // length.
        output_[written_] = '\0';
        return written_;
    }

private:
    char* output_;
    int column_;
    int written_ = 0;
};

/// 0-63 for an alphabet character, 0 for "=", -1 for anything else.
int sextetOf(char c) {
    if (c >= 'A' && c <= 'Z') {
        return c - 'A';
    }
    if (c >= 'a' && c <= 'z') {
        return c - 'a' + 26;
    }
    if (c >= '0' && c <= '9') {
        return c - '0' + 52;
    }
    switch (c) {
    case '+': return 62;
    case '/': return 63;
    case '=': return 0;
    default: return -1;
    }
}

}  // namespace

int base64Encode(const unsigned char* bytes, char* output, int length, int column) {
    if (!output) {
        return 0;
    }
    // NULL bytes encode as an empty text, whatever the length says.
    if (!bytes) {
        length = 0;
    }
    FoldingWriter writer(output, column);
    for (int i = 0; i < length; i += 3) {
        int remaining = length - i;
        unsigned group = static_cast<unsigned>(bytes[i]) << 16;
        if (remaining > 1) {
            group |= static_cast<unsigned>(bytes[i + 1]) << 8;
        }
        if (remaining > 2) {
            group |= bytes[i + 2];
        }
        // The single byte 77 gives the sextets 19 and 16 and then padding: "TQ==".
        writer.put(ALPHABET[(group >> 18) & 63]);
        writer.put(ALPHABET[(group >> 12) & 63]);
        writer.put(remaining > 1 ? ALPHABET[(group >> 6) & 63] : '=');
        writer.put(remaining > 2 ? ALPHABET[group & 63] : '=');
    }
    return writer.finish();
}

int base64EncodeBlock(const unsigned char* bytes, char* output, int length) {
    return base64Encode(bytes, output, length, -1);
}

int base64Decode(const char* text, unsigned char* output) {
    if (!text || !output) {
        return -1;
    }
    int written = 0;
    for (const char* group = text; *group; group += 4) {
        int sextets[4];
        for (int i = 0; i < 4; ++i) {
            // A NUL inside a group is outside the alphabet too, so reading stops there.
            if ((sextets[i] = sextetOf(group[i])) < 0) {
                return -1;
            }
        }
        output[written++] = static_cast<unsigned char>(sextets[0] << 2 | sextets[1] >> 4);
        // sextetOf() gives 0 for "=" as for "A", so the end has to be read from the character
        // itself. "TQ==" stops here after one byte, 19 << 2 | 16 >> 4 = 77.
        if (group[2] == '=') {
            break;
        }
        output[written++] = static_cast<unsigned char>((sextets[1] & 15) << 4 | sextets[2] >> 2);
        if (group[3] == '=') {
            break;
        }
        output[written++] = static_cast<unsigned char>((sextets[2] & 3) << 6 | sextets[3]);
    }
    return written;
}
