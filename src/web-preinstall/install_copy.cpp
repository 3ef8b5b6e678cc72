#include "web-preinstall/install_copy.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/file_handles.h"
#include "web-preinstall/install_messages.h"

namespace {

constexpr size_t CHUNK_SIZE = 4096;
// The copy's mode is what the mode gives under the file-creation mask 022,
// whatever mask the process has.
constexpr mode_t COPY_MASK = 022;

/// Copies size bytes, fewer when the source ends first.
char* copyBytes(int to, int from, off_t size, const char* source, const char* destination) {
    char chunk[CHUNK_SIZE];
    while (size > 0) {
        size_t wanted = size < static_cast<off_t>(CHUNK_SIZE) ? static_cast<size_t>(size) : CHUNK_SIZE;
        ssize_t got = read(from, chunk, wanted);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return formatError("Cannot read from file %s (%s)", source, errorText(errno));
        }
        if (got == 0) {
            break;
        }
        ssize_t written = write(to, chunk, static_cast<size_t>(got));
        if (written != got) {
            return formatError("Error writing to file %s from copy of %s (%s)", destination, source,
                               errorText(written < 0 ? errno : ENOSPC));
        }
        size -= got;
    }
    return nullptr;
}

}  // namespace

char* httpconf_copy(const char* source, const char* destination, mode_t mode) {
    if (!source || !destination) {
        return formatError("Cannot open %s for reading (%s)", source ? source : "(null)", errorText(EINVAL));
    }
    UniqueFd from(open(source, O_RDONLY | O_CLOEXEC));
    if (!from) {
        return formatError("Cannot open %s for reading (%s)", source, errorText(errno));
    }
    struct stat sourceStatus;
    if (fstat(from.get(), &sourceStatus) != 0 || !S_ISREG(sourceStatus.st_mode)) {
        return formatError("%s is not a regular file", source);
    }
    // Opened without truncating first, so that a destination that is the
    // source itself is found before a byte of it is lost.
    mode_t copyMode = mode & 07777 & ~COPY_MASK;
    UniqueFd to(open(destination, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, copyMode));
    if (!to) {
        return formatError("Cannot open file %s for writing (%s)", destination, errorText(errno));
    }
    struct stat destinationStatus;
    if (fstat(to.get(), &destinationStatus) != 0) {
        return formatError("Cannot open file %s for writing (%s)", destination, errorText(errno));
    }
    if (destinationStatus.st_dev == sourceStatus.st_dev && destinationStatus.st_ino == sourceStatus.st_ino) {
        return formatError("Cannot open file %s for writing (%s)", destination, "it is the file being copied");
    }
    if (ftruncate(to.get(), 0) != 0 || fchmod(to.get(), copyMode) != 0) {
        return formatError("Cannot open file %s for writing (%s)", destination, errorText(errno));
    }
    return copyBytes(to.get(), from.get(), sourceStatus.st_size, source, destination);
}
