/*
 * Clamps strtol's long before narrowing: with a 64-bit long, 4294967297 gives INT_MAX, not 1.
 */
#include "loadbal-plugin/number_text.h"

#include <climits>
#include <cstdlib>

int readNumber(const char* text) {
    long value = strtol(text, nullptr, 10);
    if (value > INT_MAX) {
        return INT_MAX;
    }
    if (value < INT_MIN) {
        return INT_MIN;
    }
    return static_cast<int>(value);
}
