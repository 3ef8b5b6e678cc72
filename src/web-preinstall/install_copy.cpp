#include "web-preinstall/install_copy.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/file_handles.h"
#include "foundation/file_replacement.h"
#include "foundation/reached_directory.h"
#include "foundation/reached_file.h"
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

/// Opens the regular file at source for reading, through no link of another user's.
UniqueFd openSource(const char* source, struct stat& status) {
    ReachedName reached;
    return reachFile(source, reached) ? openRegularFileAt(reached.directory.get(), reached.name, O_RDONLY, status)
                                      : UniqueFd();
}

}  // namespace

char* httpconf_copy(const char* source, const char* destination, mode_t mode) {
    if (!source || !destination) {
        return formatError("Cannot open %s for reading (%s)", source ? source : "(null)", errorText(EINVAL));
    }
    struct stat sourceStatus;
    UniqueFd from = openSource(source, sourceStatus);
    if (!from) {
        return errno == EINVAL ? formatError("%s is not a regular file", source)
                               : formatError("Cannot open %s for reading (%s)", source, errorText(errno));
    }
    ReachedName to;
    if (!reachName(destination, to)) {
        return formatError("Cannot open file %s for writing (%s)", destination, errorText(errno));
    }
    // A file there keeps its owner and group; the copy gets the mode.
    FileOwnership ownership;
    struct stat destinationStatus;
    UniqueFd existing = openRegularFileAt(to.directory.get(), to.name, O_RDONLY, destinationStatus);
    if (existing) {
        ownership = ownershipOf(destinationStatus);
    } else if (errno != ENOENT) {
        return formatError("Cannot open file %s for writing (%s)", destination, errorText(errno));
    }
    if (existing && destinationStatus.st_dev == sourceStatus.st_dev && destinationStatus.st_ino == sourceStatus.st_ino) {
        return formatError("Cannot open file %s for writing (%s)", destination, "it is the file being copied");
    }
    ownership.mode = mode & 07777 & ~COPY_MASK;
    FileReplacement copy(to.directory.get(), to.name);
    if (copy.fd() < 0) {
        return formatError("Cannot open file %s for writing (%s)", destination, errorText(errno));
    }
    if (char* failed = copyBytes(copy.fd(), from.get(), sourceStatus.st_size, source, destination)) {
        return failed;
    }
    int error = copy.commit(ownership);
    return error == 0 ? nullptr
                      : formatError("Error writing to file %s from copy of %s (%s)", destination, source, errorText(error));
}
