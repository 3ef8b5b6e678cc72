/*
 * Formats the current time with gmtime_r and strftime; the buffer holds a usable text only when
 * the result is not 0.
 */
#include "foundation/utc_timestamp.h"

#include <ctime>

int utcTimestamp(char* buffer, int size) {
    if (!buffer || size <= 0) {
        return 0;
    }
    time_t now = time(nullptr);
    struct tm utc;
    if (!gmtime_r(&now, &utc)) {
        return 0;
    }
    return static_cast<int>(strftime(buffer, static_cast<size_t>(size), "%Y%m%d%H%M%SZ", &utc));
}
