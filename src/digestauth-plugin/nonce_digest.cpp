// The digest part of a Base64-encoded nonce "<time stamp> <digest>".
#include <cstdlib>
#include <cstring>

#include <slapi-plugin.h>

#include "mime_decode.h"
#include "request_parser.h"

int GetNonceDigest(const char* text, char** out) {
    *out = nullptr;
    int length = 0;
    unsigned char* decoded = MIME_AsciiToData(text, &length);
    if (decoded == nullptr) {
        return 1;
    }
    // Every decoded byte is kept; the copy is terminated after the last one.
    char* decodedText = slapi_ch_malloc(static_cast<unsigned long>(length) + 1);
    std::memcpy(decodedText, decoded, static_cast<size_t>(length));
    decodedText[length] = '\0';
    char* position = nullptr;
    if (util_strtok(decodedText, " ", &position) != nullptr) {
        const char* digest = util_strtok(nullptr, " ", &position);
        if (digest != nullptr) {
            *out = strdup(digest);
        }
    }
    slapi_ch_free(reinterpret_cast<void**>(&decodedText));
    slapi_ch_free(reinterpret_cast<void**>(&decoded));
    return 1;
}
