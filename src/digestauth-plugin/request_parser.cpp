/*
 * Takes a query-form text apart and looks up values in it. string_to_vec cuts the text at each &
 * and unescapes the pieces, get_var searches them by name, and freeStringVector releases them. The
 * vector ends at its first null slot, which lookup and release both rely on.
 */
#include "request_parser.h"

#include <algorithm>
#include <cstring>

#include <slapi-plugin.h>

namespace {

int hexValue(unsigned char c) {
    // Clearing bit 0x20 folds lower case to upper: a is 0x61, becomes 0x41, and 65 - 55 is 10.
    return c <= '@' ? c - '0' : (c & ~0x20) - 55;
}

}  // namespace

char** new_strlist(int n) {
    return reinterpret_cast<char**>(slapi_ch_calloc(static_cast<unsigned long>(n) + 1, sizeof(char*)));
}

char* util_strtok(char* text, const char* delimiters, char** position) {
    return strtok_r(text, delimiters, position);
}

void unescape(char* text) {
    size_t length = std::strlen(text);
    size_t j = 0;
    for (size_t i = 0; i < length; ++i, ++j) {
        // Both characters must lie inside the text; a trailing %4 is copied as it stands.
        if (text[i] == '%' && i + 2 < length) {
            int high = hexValue(static_cast<unsigned char>(text[i + 1]));
            int low = hexValue(static_cast<unsigned char>(text[i + 2]));
            text[j] = static_cast<char>((16 * high + low) & 0xff);
            i += 2;
        } else if (text[i] == '+') {
            text[j] = ' ';
        } else {
            text[j] = text[i];
        }
    }
    text[j] = '\0';
}

char** string_to_vec(const char* text) {
    char* copy = slapi_ch_strdup(text != nullptr ? text : "");
    // a=1&b=2 has two = signs, so there is room for three elements; the slot after them stays
    // null.
    int room = static_cast<int>(std::count(copy, copy + std::strlen(copy), '=')) + 1;
    char** vector = new_strlist(room);
    char* position = nullptr;
    int used = 0;
    for (char* token = util_strtok(copy, "&", &position); token != nullptr && used < room;
         token = util_strtok(nullptr, "&", &position)) {
        vector[used] = slapi_ch_strdup(token);
        // Unescaping after the split keeps an escaped & (%26) inside its value.
        unescape(vector[used]);
        ++used;
    }
    slapi_ch_free(reinterpret_cast<void**>(&copy));
    return vector;
}

char* get_var(char** vector, const char* name) {
    size_t length = std::strlen(name);
    for (char** element = vector; *element != nullptr; ++element) {
        // The test for = keeps user from matching username=x.
        if (std::strncmp(*element, name, length) == 0 && (*element)[length] == '=') {
            const char* value = *element + length + 1;
            return *value != '\0' ? slapi_ch_strdup(value) : nullptr;
        }
    }
    return nullptr;
}

void freeStringVector(char*** vector) {
    if (*vector == nullptr) {
        return;
    }
    for (char** element = *vector; *element != nullptr; ++element) {
        slapi_ch_free(reinterpret_cast<void**>(element));
    }
    slapi_ch_free(reinterpret_cast<void**>(vector));
}
