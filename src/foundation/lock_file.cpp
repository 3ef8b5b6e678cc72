/*
 * Opens a lock file relative to a directory descriptor and judges the descriptor it got, not the
 * path, so a later swap of the name cannot change what was checked.
 */
#include "foundation/lock_file.h"

#include <cerrno>
#include <fcntl.h>

UniqueFd openLockFile(const std::string& path, int flags, struct stat& status) {
    return openLockFileAt(AT_FDCWD, path.c_str(), flags, status);
}

UniqueFd openLockFileAt(int directory, const char* name, int flags, struct stat& status) {
    UniqueFd file(openat(directory, name, flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600));
    if (!file.valid()) {
        // A link that the open does not follow, or a directory opened for writing.
        if (errno == ELOOP || errno == EISDIR) {
            errno = EINVAL;
        }
        return UniqueFd();
    }
    if (fstat(file.get(), &status) != 0) {
        return UniqueFd();
    }
    if (!S_ISREG(status.st_mode)) {
        // Closed before errno is set, because close may change errno itself.
        file.reset();
        errno = EINVAL;
        return UniqueFd();
    }
    return file;
}

bool pathNamesFile(const std::string& path, const struct stat& status) {
    struct stat named;
    // lstat reports a link itself, so a link to the same file does not match.
    return lstat(path.c_str(), &named) == 0 && named.st_dev == status.st_dev && named.st_ino == status.st_ino;
}
