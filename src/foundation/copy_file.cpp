#include "foundation/copy_file.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/file_handles.h"
#include "foundation/file_replacement.h"

namespace {

constexpr size_t BLOCK_SIZE = 8192;
/// The end of a stretch that lasts as long as the source has bytes.
constexpr off_t SOURCE_END = std::numeric_limits<off_t>::max();

int writeAllAt(int fd, const char* bytes, size_t size, off_t offset) {
    while (size > 0) {
        ssize_t written = pwrite(fd, bytes, size, offset);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        bytes += written;
        size -= static_cast<size_t>(written);
        offset += written;
    }
    return 0;
}

/// Copies the bytes from begin up to end, or up to the source's end when it comes first
/// (reached: where the copy stopped). 0, or the errno of the failing step, with
/// readFailed telling a read from a write.
int copyStretch(int to, int from, off_t begin, off_t end, off_t& reached, bool& readFailed) {
    char block[BLOCK_SIZE];
    for (reached = begin; reached < end;) {
        size_t wanted = static_cast<size_t>(std::min<off_t>(end - reached, sizeof block));
        ssize_t got = pread(from, block, wanted, reached);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            readFailed = true;
            return errno;
        }
        if (got == 0) {
            return 0;
        }
        if (int error = writeAllAt(to, block, static_cast<size_t>(got), reached)) {
            return error;
        }
        reached += got;
    }
    return 0;
}

/// The next stretch of data at or after offset: [begin, end). Where the file system tells
/// no holes, everything from offset on is data (end: SOURCE_END). 0, ENXIO when nothing
/// but a hole is left, or the errno of the failing step.
int findData(int from, off_t offset, off_t& begin, off_t& end) {
    begin = lseek(from, offset, SEEK_DATA);
    if (begin < 0) {
        if (errno != EINVAL) {
            return errno;
        }
        begin = offset;
        end = SOURCE_END;
        return 0;
    }
    end = lseek(from, begin, SEEK_HOLE);
    return end < 0 ? errno : 0;
}

}  // namespace

int copyFileContent(int to, int from, off_t size, bool& readFailed) {
    readFailed = false;
    off_t length = size;
    for (off_t offset = 0;;) {
        off_t begin = 0;
        off_t end = 0;
        int error = findData(from, offset, begin, end);
        if (error == ENXIO) {
            break;
        }
        if (error != 0) {
            readFailed = true;
            return error;
        }
        if (end != SOURCE_END) {
            // Data added after the source was opened is left out.
            if (begin >= size) {
                break;
            }
            end = std::min(end, size);
        }
        off_t reached = begin;
        if ((error = copyStretch(to, from, begin, end, reached, readFailed)) != 0) {
            return error;
        }
        if (reached < end) {
            // The source ended there.
            length = reached;
            break;
        }
        offset = end;
    }
    return ftruncate(to, length) == 0 ? 0 : errno;
}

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
    // Whatever stood at the destination is replaced, never written into nor followed (a hard
    // link or a symbolic link another user put there), and nothing of it is kept.
    FileReplacement copy(destinationDirectory, destination);
    if (copy.fd() < 0) {
        return errno;
    }
    bool readFailed = false;
    int error = copyFileContent(copy.fd(), from.get(), status.st_size, readFailed);
    return error != 0 ? error : copy.commit(ownershipOf(status));
}
