/*
 * Decodes Base64 in steps or in one call. MIME_Begin empties the context, MIME_Update decodes
 * whole groups and leaves up to three characters pending, and MIME_End pads and decodes those. The
 * pending characters are the state that carries a group from one call to the next, so a text may
 * be split anywhere. MIME_AsciiToData runs all the steps on one text with a context of its own.
 */
#include "mime_decode.h"

#include <array>
#include <cstring>

#include <slapi-plugin.h>

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr int kGroupBytes = 3;

using DecodeTable = std::array<unsigned char, 256>;

/// Built once, on first use; the initialisation of a local static is thread-safe.
/// Characters outside the alphabet count as 0.
const DecodeTable& decodeTable() {
    static const DecodeTable table = [] {
        DecodeTable built{};
        for (int value = 0; kAlphabet[value] != '\0'; ++value) {
            built[static_cast<unsigned char>(kAlphabet[value])] = static_cast<unsigned char>(value);
        }
        return built;
    }();
    return table;
}

bool isSkipped(char c) {
    return c == '\t' || c == '\n' || c == '\r' || c == ' ';
}

/// Decodes one group of four characters into out; the number of bytes produced.
int decodeGroup(const unsigned char chars[4], unsigned char* out) {
    // One character carries only six bits, so without the second there is no whole byte to
    // produce.
    if (chars[0] == '=' || chars[1] == '=') {
        return 0;
    }
    const DecodeTable& table = decodeTable();
    unsigned a = table[chars[0]], b = table[chars[1]], c = table[chars[2]], d = table[chars[3]];
    // TWFu has the values 19, 22, 5 and 46: 76 | 1 is 77, then 353 and 366 cut to a byte are 97
    // and 110, so the output is Man.
    out[0] = static_cast<unsigned char>((a << 2) | (b >> 4));
    if (chars[2] == '=') {
        return 1;
    }
    out[1] = static_cast<unsigned char>((b << 4) | (c >> 2));
    if (chars[3] == '=') {
        return 2;
    }
    out[2] = static_cast<unsigned char>((c << 6) | d);
    return 3;
}

}  // namespace

MimeDecodeContext* MIME_NewContext() {
    auto* context = reinterpret_cast<MimeDecodeContext*>(slapi_ch_calloc(1, sizeof(MimeDecodeContext)));
    return context;
}

void MIME_DestroyContext(MimeDecodeContext* context) {
    slapi_ch_free(reinterpret_cast<void**>(&context));
}

int MIME_Begin(MimeDecodeContext* context) {
    decodeTable();
    context->pending = 0;
    return 0;
}

int MIME_Update(MimeDecodeContext* context, unsigned char* out, int* written, int outSize, const char* text,
                int textLength) {
    int produced = 0;
    int position = 0;
    *written = 0;
    while (position < textLength) {
        while (context->pending < 4 && position < textLength) {
            char c = text[position++];
            if (!isSkipped(c)) {
                context->chars[context->pending++] = static_cast<unsigned char>(c);
            }
        }
        if (context->pending < 4) {
            break;
        }
        // Three bytes are asked for even if padding will make the group shorter; on this return
        // written is still 0.
        if (outSize - produced < kGroupBytes) {
            return 1;
        }
        produced += decodeGroup(context->chars, out + produced);
        context->pending = 0;
    }
    *written = produced;
    return 0;
}

int MIME_End(MimeDecodeContext* context, unsigned char* out, int* written, int outSize) {
    *written = 0;
    if (context->pending == 0) {
        return 0;
    }
    while (context->pending < 4) {
        // Two pending characters become a group ending in ==, which decodes to one byte.
        context->chars[context->pending++] = '=';
    }
    if (outSize < kGroupBytes) {
        return 1;
    }
    *written = decodeGroup(context->chars, out);
    context->pending = 0;
    return 0;
}

unsigned char* MIME_AsciiToData(const char* text, int* length) {
    *length = 0;
    MimeDecodeContext* context = MIME_NewContext();
    if (context == nullptr) {
        return nullptr;
    }
    // The cap keeps the length within the range of int.
    int textLength = static_cast<int>(strnlen(text, INT32_MAX));
    auto* buffer = reinterpret_cast<unsigned char*>(slapi_ch_malloc(textLength > 0 ? textLength : 1));
    int updated = 0;
    int ended = 0;
    // The output of MIME_End goes right behind that of MIME_Update, with the room that is left.
    if (MIME_Begin(context) != 0 || MIME_Update(context, buffer, &updated, textLength, text, textLength) != 0 ||
        MIME_End(context, buffer + updated, &ended, textLength - updated) != 0) {
        // slapi_ch_free also sets buffer to null, which is then the return value.
        slapi_ch_free(reinterpret_cast<void**>(&buffer));
    } else {
        *length = updated + ended;
    }
    MIME_DestroyContext(context);
    return buffer;
}
