// Feeds arbitrary data to the explode decoder. Input: one flags byte (bit 1:
// 8 KB window, bit 2: literal tree), the output size as 4 bytes little-endian
// (capped), then the imploded data.
#include "installcore/explode.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {
constexpr uint64_t kMaxOutput = 1 << 20;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 5) {
        return 0;
    }
    ImplodeOptions options{(data[0] & 2) != 0, (data[0] & 4) != 0};
    uint64_t outputSize = 0;
    for (int i = 4; i >= 1; --i) {
        outputSize = outputSize << 8 | data[i];
    }
    outputSize = std::min(outputSize, kMaxOutput);
    const uint8_t* next = data + 5;
    const uint8_t* end = data + size;
    uint64_t produced = 0;
    explode(
        options, outputSize,
        [&](unsigned char* buffer, size_t room) -> long {
            size_t n = std::min(room, static_cast<size_t>(end - next));
            memcpy(buffer, next, n);
            next += n;
            return static_cast<long>(n);
        },
        [&](const unsigned char*, size_t n) {
            produced += n;
            return produced <= outputSize;
        });
    return 0;
}
