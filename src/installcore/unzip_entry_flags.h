// The general-purpose flags of an archive's members, which libzip does not report.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

/// The flags of every central-directory entry, in directory order (the order
/// of libzip's indexes); nothing when the directory cannot be read. Imploded
/// members keep their window size and tree count there.
std::optional<std::vector<uint16_t>> readEntryFlags(const std::string& archivePath);
