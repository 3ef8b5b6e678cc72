/*
 * Formats through vsnprintf, whose result is the length of the uncut text, or negative on error.
 */
#include "webcore/util.h"

#include <cstdarg>
#include <cstdio>

extern "C" {

int INTutil_snprintf(char* buffer, size_t size, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    int length = vsnprintf(buffer, size, format, arguments);
    va_end(arguments);
    return length;
}

}  // extern "C"
