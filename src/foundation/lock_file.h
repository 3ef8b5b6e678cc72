// Lock files in directories that others may write: what lies at the path is
// never followed or waited on, and a lock counts only on the file the path names.
#pragma once

#include <string>
#include <sys/stat.h>

#include "foundation/file_handles.h"

/// Opens the lock file at path with flags (O_CREAT makes it with mode 0600)
/// and fills status. A link is refused and a FIFO not waited on: none, with
/// errno set, when it cannot be opened or is no regular file (EINVAL, a link
/// or a directory included).
UniqueFd openLockFile(const std::string& path, int flags, struct stat& status);
/// The same for the lock file name in the open directory (AT_FDCWD: the working directory).
UniqueFd openLockFileAt(int directory, const char* name, int flags, struct stat& status);

/// True when the path still names the file of status. Once the lock file is
/// removed or replaced, a lock on the file opened before is shared with
/// nobody: take it again on the file that the path names.
bool pathNamesFile(const std::string& path, const struct stat& status);
