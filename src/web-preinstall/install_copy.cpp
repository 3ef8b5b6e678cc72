/*
 * Copies a file by opening the source, resolving the destination to a directory handle and a name,
 * and filling a replacement that takes that name only at the commit. A failure before the commit
 * returns a message and leaves the destination untouched. Messages live in formatError's buffer,
 * so a caller must use one before the same thread formats the next.
 */
#include "web-preinstall/install_copy.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/copy_file.h"
#include "foundation/file_handles.h"
#include "foundation/file_replacement.h"
#include "foundation/reached_directory.h"
#include "foundation/reached_file.h"
#include "web-preinstall/install_messages.h"

namespace {

// The copy's mode is what the mode gives under the file-creation mask 022,
// whatever mask the process has.
constexpr mode_t COPY_MASK = 022;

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
        // errno still comes from openSource here; EINVAL is taken to mean that the name is not a
        // regular file.
        return errno == EINVAL ? formatError("%s is not a regular file", source)
                               : formatError("Cannot open %s for reading (%s)", source, errorText(errno));
    }
    ReachedName to;
    if (!reachName(destination, to)) {
        return formatError("Cannot open file %s for writing (%s)", destination, errorText(errno));
    }
    struct stat destinationStatus;
    // Opened only to learn its identity; nothing is written through this handle. ENOENT is fine,
    // as the copy may be new, but any other error ends the copy.
    UniqueFd existing = openRegularFileAt(to.directory.get(), to.name, O_RDONLY, destinationStatus);
    if (!existing && errno != ENOENT) {
        return formatError("Cannot open file %s for writing (%s)", destination, errorText(errno));
    }
    // Device and inode together identify a file, so a second path or hard link to the source is
    // caught too.
    if (existing && destinationStatus.st_dev == sourceStatus.st_dev && destinationStatus.st_ino == sourceStatus.st_ino) {
        return formatError("Cannot open file %s for writing (%s)", destination, "it is the file being copied");
    }
    FileReplacement copy(to.directory.get(), to.name);
    if (copy.fd() < 0) {
        return formatError("Cannot open file %s for writing (%s)", destination, errorText(errno));
    }
    bool readFailed = false;
    // readFailed tells which side broke, so that the message names the right file.
    if (int error = copyFileContent(copy.fd(), from.get(), sourceStatus.st_size, readFailed)) {
        return readFailed ? formatError("Cannot read from file %s (%s)", source, errorText(error))
                          : formatError("Error writing to file %s from copy of %s (%s)", destination, source,
                                        errorText(error));
    }
    // The copy is its source's, whoever owned a file that stood at its name, with the mode.
    FileOwnership ownership = ownershipOf(sourceStatus);
    // 0666 becomes 0644 and 0777 becomes 0755; the set-user-ID, set-group-ID and sticky bits pass
    // through, so 04775 becomes 04755.
    ownership.mode = mode & 07777 & ~COPY_MASK;
    int error = copy.commit(ownership);
    return error == 0 ? nullptr
                      : formatError("Error writing to file %s from copy of %s (%s)", destination, source, errorText(error));
}
