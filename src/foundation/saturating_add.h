// Sums of sizes that stop at the largest value instead of wrapping around.
#pragma once

#include <cstdint>
#include <limits>

/// a + b, or the largest uint64_t when the sum does not fit.
inline uint64_t saturatingAdd(uint64_t a, uint64_t b) {
    return b > std::numeric_limits<uint64_t>::max() - a ? std::numeric_limits<uint64_t>::max() : a + b;
}
