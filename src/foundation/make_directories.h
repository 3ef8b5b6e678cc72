// Creating a directory path with all its missing parents.
#pragma once

#include <sys/types.h>

/// Results of makeDirectories.
enum MakeDirectoriesResult {
    MKDIRS_DONE = 0,
    MKDIRS_MKDIR_FAILED = -1,    ///< a mkdir failed (also for a NULL path)
    MKDIRS_NOT_A_DIRECTORY = -2, ///< an existing component is not a directory
    MKDIRS_NOT_WRITABLE = -3,    ///< the final directory exists but may not be written
};

/// Creates every missing directory of the path with the given mode, like mkdir -p;
/// stops at the first failure, keeping what it created.
int makeDirectories(const char* path, mode_t mode);
