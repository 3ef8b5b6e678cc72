/*
 * Finds the charset of the host's locale and converts text between it and UTF-8. localCharset()
 * asks the C library first and falls back to the built-in table; localToUTF8() then converts
 * through UTF-16, ICU's own form, and hands back a plain copy when the conversion fails. Returned
 * texts are malloc'ed and belong to the caller. Finding the charset sets the process-wide
 * LC_CTYPE.
 */
#include "foundation/charset.h"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <langinfo.h>
#include <memory>
#include <string_view>

#include <unicode/ucnv.h>

#include "foundation/ascii.h"

// lookUpCharset() compares the whole text before the colon and takes the first match, so a full
// name such as "ja_JP.PCK" can have a charset other than its language's "ja" line.
const char* const CHARCONVTABLE =
    "! This table maps the host's locale names to LIBQLT charsets\n"
    "!\n"
    "C:\t\tISO_8859-1:1987\n"
    "de:\t\tISO_8859-1:1987\n"
    "en_US:\t\tISO_8859-1:1987\n"
    "es:\t\tISO_8859-1:1987\n"
    "fr:\t\tISO_8859-1:1987\n"
    "iso_8859_1:\tISO_8859-1:1987\n"
    "it:\t\tISO_8859-1:1987\n"
    "ja:\t\tExtended_UNIX_Code_Packed_Format_for_Japanese\n"
    "ja_JP.EUC:\tExtended_UNIX_Code_Packed_Format_for_Japanese\n"
    "ja_JP.PCK:   Shift_JIS\n"
    "japanese:\tExtended_UNIX_Code_Packed_Format_for_Japanese\n"
    "ko:\t\tEUC-KR\n"
    "ko.UTF-8:\tUTF-8\n"
    "sv:\t\tISO_8859-1:1987\n"
    "zh:\t\tGB2312\n"
    "zh.UTF-8:\tUTF-8\n"
    "zh_TW:\t\tcns11643_1\n";

namespace {

const char* const DEFAULT_CHARSET = "ISO_8859-1:1987";

struct ConverterCloser {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

Converter openConverter(const char* charset) {
    UErrorCode status = U_ZERO_ERROR;
    Converter converter(ucnv_open(charset, &status));
    // U_FAILURE is false for ICU's warnings, so a converter opened with a warning is kept.
    if (U_FAILURE(status)) {
        converter.reset();
    }
    return converter;
}

/// The ICU converter type of a charset name, or UCNV_UNSUPPORTED_CONVERTER.
UConverterType converterType(const char* charset) {
    Converter converter = openConverter(charset);
    return converter ? ucnv_getType(converter.get()) : UCNV_UNSUPPORTED_CONVERTER;
}

bool isAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

/// One walk of the table: the charset of the line naming exactly this locale.
/// A matching line without a charset, or a line without ":", ends the walk.
char* lookUpCharset(std::string_view locale) {
    std::string_view table(CHARCONVTABLE);
    while (!table.empty()) {
        size_t end = table.find('\n');
        std::string_view line = table.substr(0, end);
        // The rest is cut off before the line is looked at, so each "continue" below still moves
        // on. A last line without a newline leaves an empty rest, which ends the loop.
        table = end == std::string_view::npos ? std::string_view() : table.substr(end + 1);
        if (line.empty() || line[0] == '!') {
            continue;
        }
        size_t colon = line.find(':');
        if (colon == std::string_view::npos) {
            return nullptr;
        }
        if (!asciiEqualsIgnoreCase(line.substr(0, colon), locale)) {
            continue;
        }
        std::string_view charset = line.substr(colon + 1);
        size_t start = charset.find_first_not_of(" \t");
        if (start == std::string_view::npos || !isAsciiLetter(charset[start])) {
            return nullptr;
        }
        charset.remove_prefix(start);
        // The view points into the middle of the table and has no NUL at its end, so the copy is
        // bounded by its length.
        return strndup(charset.data(), charset.size());
    }
    return nullptr;
}

/// The charset of LC_CTYPE as the C library reports it. The C locale's ASCII
/// says nothing about high bytes, so it counts as unknown, like a name ICU lacks.
char* reportedCharset() {
    const char* codeset = nl_langinfo(CODESET);
    if (!codeset || !*codeset) {
        return nullptr;
    }
    UConverterType type = converterType(codeset);
    if (type == UCNV_UNSUPPORTED_CONVERTER || type == UCNV_US_ASCII) {
        return nullptr;
    }
    return strdup(codeset);
}

char* convertToUTF8(const char* text, const char* charset) {
    // The UTF-16 text is only a step between the two conversions and is freed here; the caller
    // gets the UTF-8 text alone.
    void* utf16 = convertCharset(text, charset, 1);
    if (!utf16) {
        return nullptr;
    }
    void* utf8 = convertCharset(utf16, "utf-8", 0);
    free(utf16);
    return static_cast<char*>(utf8);
}

}  // namespace

char* currentLocaleName() {
    // The empty name makes setlocale() take the locale from the environment. The returned string
    // belongs to the C library and a later setlocale() may change it, hence the copy.
    const char* name = setlocale(LC_CTYPE, "");
    return strdup(name ? name : "C");
}

char* charsetForLocale(const char* locale) {
    if (locale) {
        std::string_view name(locale);
        char* charset = lookUpCharset(name);
        size_t underscore = name.find('_');
        // The full name goes first, then the part before "_": "fr_CA" has no line of its own and
        // takes the charset of "fr". "en_GB" finds neither itself nor "en" and ends at the
        // default.
        if (!charset && underscore != std::string_view::npos) {
            charset = lookUpCharset(name.substr(0, underscore));
        }
        if (charset) {
            return charset;
        }
    }
    return strdup(DEFAULT_CHARSET);
}

char* localCharset() {
    // Must come before reportedCharset(): it sets LC_CTYPE from the environment, and nl_langinfo()
    // reports on the locale in force.
    char* locale = currentLocaleName();
    char* charset = reportedCharset();
    if (!charset) {
        charset = charsetForLocale(locale);
    }
    free(locale);
    return charset;
}

void* convertCharset(const void* input, const char* charset, int toUTF16) {
    Converter converter = openConverter(charset);
    if (!converter || !input) {
        return nullptr;
    }
    // One call shape for both directions. The capacity and the result count UTF-16 units towards
    // UTF-16 and bytes the other way; the length of -1 tells ICU that the input ends at its NUL.
    auto convert = [&](void* destination, int32_t capacity, UErrorCode* status) {
        if (toUTF16) {
            return ucnv_toUChars(converter.get(), static_cast<UChar*>(destination), capacity,
                                 static_cast<const char*>(input), -1, status);
        }
        return ucnv_fromUChars(converter.get(), static_cast<char*>(destination), capacity,
                               static_cast<const UChar*>(input), -1, status);
    };
    UErrorCode status = U_ZERO_ERROR;
    // A first pass without a buffer only measures. ICU reports the overflow as an error even
    // though the length is valid, so that status is the expected one here.
    int32_t needed = convert(nullptr, 0, &status);
    // Empty input needs no room and does not overflow, so it yields NULL; localToUTF8() returns
    // empty texts before it gets here.
    if (status != U_BUFFER_OVERFLOW_ERROR || needed <= 0) {
        return nullptr;
    }
    // Room for n UTF-16 units and their terminator, which also fits n bytes.
    void* output = malloc(2 * static_cast<size_t>(needed) + 2);
    // ICU functions return at once when the status they are given already holds an error, so the
    // overflow of the first pass must be cleared.
    status = U_ZERO_ERROR;
    // The extra unit leaves room for the terminator, which the returned length leaves out.
    int32_t length = convert(output, needed + 1, &status);
    if (U_FAILURE(status) || length != needed) {
        free(output);
        return nullptr;
    }
    return output;
}

char* localToUTF8(const char* text, int always) {
    if (!text) {
        return nullptr;
    }
    // Without "always", a text of seven-bit bytes is copied without a look at the locale. With it,
    // such a text is converted too, which matters for charsets that use bytes below 0x80 for other
    // characters.
    if (!*text || (!always && !hasHighBitByte(text))) {
        return strdup(text);
    }
    char* charset = localCharset();
    char* converted = nullptr;
    // UTF-8 input in a UTF-8 locale is already what the directory stores.
    if (converterType(charset) != UCNV_UTF8) {
        converted = convertToUTF8(text, charset);
    }
    free(charset);
    return converted ? converted : strdup(text);
}

int hasHighBitByte(const char* text) {
    if (!text) {
        return 0;
    }
    // Plain char may be signed, and a high byte would then be negative and never reach 0x80.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        if (*p >= 0x80) {
            return 1;
        }
    }
    return 0;
}

extern "C" char* toUTF8(const char* text) {
    return localToUTF8(text, 1);
}

extern "C" char* toUTF8IfNeeded(const char* text) {
    return localToUTF8(text, 0);
}

extern "C" int isSevenBit(const char* text) {
    return !hasHighBitByte(text);
}
