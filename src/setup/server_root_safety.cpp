/*
 * Scans text for control bytes, and creates directories through one replaceable function pointer
 * that both functions below share.
 */
#include "setup/server_root_safety.h"

namespace {

PlaceMaker placeMaker = makeDirectoriesSafely;

}  // namespace

int hasControlCharacter(const char* text) {
    for (const char* at = text; at && *at; ++at) {
        // Unsigned, so that UTF-8 bytes from 0x80 up do not compare below 0x20 where char is
        // signed.
        auto byte = static_cast<unsigned char>(*at);
        if (byte < 0x20 || byte == 0x7f) {
            return 1;
        }
    }
    return 0;
}

void setPlaceMaker(PlaceMaker maker) {
    placeMaker = maker ? maker : makeDirectoriesSafely;
}

MadeDirectories makePlace(const char* path) {
    return placeMaker(path);
}
