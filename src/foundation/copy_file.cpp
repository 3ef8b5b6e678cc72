#include "foundation/copy_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/file_handles.h"
#include "foundation/file_replacement.h"

namespace {

constexpr size_t BLOCK_SIZE = 8192;

int writeAll(int fd, const char* bytes, size_t size) {
    while (size > 0) {
        ssize_t written = write(fd, bytes, size);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return 0;
}

int copyBytes(int to, int from) {
    char block[BLOCK_SIZE];
    for (;;) {
        ssize_t got = read(from, block, sizeof block);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        if (got == 0) {
            return 0;
        }
        if (int error = writeAll(to, block, static_cast<size_t>(got))) {
            return error;
        }
    }
}

}  // namespace

int copyFile(const char* destination, const char* source) {
    return copyFileAt(AT_FDCWD, destination, source);
}

int copyFileAt(int directory, const char* destination, const char* source) {
    return copyFileBetween(AT_FDCWD, source, directory, destination);
}

int copyFileBetween(int sourceDirectory, const char* source, int destinationDirectory, const char* destination) {
    if (!destination || !source) {
        return EINVAL;
    }
    // A FIFO must not hang the copy, nor a link hand over what it points to.
    UniqueFd from(openat(sourceDirectory, source, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat status;
    if (!from.valid() || fstat(from.get(), &status) != 0) {
        return errno;
    }
    if (!S_ISREG(status.st_mode)) {
        return S_ISDIR(status.st_mode) ? EISDIR : EINVAL;
    }
    // A file there keeps its owner and group; the copy takes the source's bits.
    FileOwnership ownership;
    struct stat existing;
    if (fstatat(destinationDirectory, destination, &existing, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISLNK(existing.st_mode)) {
            return ELOOP;
        }
        if (S_ISREG(existing.st_mode)) {
            ownership = ownershipOf(existing);
        }
    }
    ownership.mode = status.st_mode & 0777;
    // No byte goes into a file that stood there, such as a hard link another user put there.
    FileReplacement copy(destinationDirectory, destination);
    if (copy.fd() < 0) {
        return errno;
    }
    int error = copyBytes(copy.fd(), from.get());
    return error != 0 ? error : copy.commit(ownership);
}
