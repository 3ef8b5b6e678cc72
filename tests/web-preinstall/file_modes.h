// Permission bits of a path as the tests read them.
#pragma once

#include <string>
#include <sys/stat.h>

/// The path's own permission bits (a link's, not its target's); 0 when it is missing.
inline mode_t modeOf(const std::string& path) {
    struct stat status;
    return lstat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}
