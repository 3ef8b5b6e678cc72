// The decoder of imploded ZIP members (compression method 6).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

/// How a member was imploded, from bits 1 and 2 of its general-purpose flags.
struct ImplodeOptions {
    bool largeWindow = false;  ///< 8 KB sliding dictionary, else 4 KB
    bool literalTree = false;  ///< literals coded with a third tree, else sent as plain bytes
};

enum class ExplodeStatus {
    ok,
    badData,        ///< the trees or the codes are invalid, or the data ends too early
    inputError,     ///< the input reported a read error
    outputRefused,  ///< the output asked to stop
};

/// Fills the buffer with compressed bytes: the count, 0 at the end of the data, -1 on a read error.
using ExplodeInput = std::function<long(unsigned char* buffer, size_t size)>;
/// Takes decoded bytes; false stops the decoder.
using ExplodeOutput = std::function<bool(const unsigned char* data, size_t size)>;

/// Decodes imploded data until outputSize bytes were produced. Distances that
/// reach before the first byte produce zeros; surplus input is left unread.
ExplodeStatus explode(const ImplodeOptions& options, uint64_t outputSize,
                      const ExplodeInput& input, const ExplodeOutput& output);
