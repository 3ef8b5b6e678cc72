// Reads arbitrary encodings files, and checks that the markup made of every
// pair it yields holds no character that HTML would take for its own.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "webadmin-native/encodings.h"
#include "webadmin-native/schedule_page_html.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    std::string text(reinterpret_cast<const char*>(data), size);
    FILE* stream = fmemopen(text.data(), text.size(), "r");
    if (!stream) {
        return 0;
    }
    Encodings encodings;
    readEncodings(stream, encodings);
    fclose(stream);
    while (encodings.next()) {
        for (const char* value : {encodings.name, encodings.value}) {
            if (schedulepage::htmlEscape(value).find_first_of("<>\"") != std::string::npos ||
                schedulepage::percentEncode(value).find_first_not_of(
                    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~%") != std::string::npos) {
                abort();
            }
        }
    }
    return 0;
}
