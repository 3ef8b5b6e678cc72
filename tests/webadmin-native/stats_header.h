// The header of a statistics file, for files made by the tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "webcore/stats_xml.h"

/// A header that counts the records, with nothing after it.
inline std::string statsHeader(uint32_t counters, uint32_t threads) {
    stats_file_header header{};
    memcpy(header.magic, STATS_FILE_MAGIC, sizeof header.magic);
    header.counterCount = counters;
    header.threadCount = threads;
    return std::string(reinterpret_cast<const char*>(&header), sizeof header);
}
