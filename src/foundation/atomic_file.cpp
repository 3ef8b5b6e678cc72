/*
 * Writes new content to a stream and puts it at the target path in one step. The constructor
 * settles ownership and mode and opens the stream, the caller writes, and commit() closes the
 * stream before the replacement goes in.
 */
#include "foundation/atomic_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

AtomicFile::AtomicFile(const std::string& path, mode_t mode, mode_t ceiling)
    : AtomicFile(AT_FDCWD, path, mode, ceiling) {}

AtomicFile::AtomicFile(int directory, const std::string& name, mode_t mode, mode_t ceiling) {
    struct stat existing;
    if (fstatat(directory, name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(existing.st_mode)) {
        ownership_ = ownershipOf(existing);
        mode = existing.st_mode;
    }
    // An existing 0664 under a ceiling of 0600 comes out as 0600.
    ownership_.mode = mode & ceiling & 0777;
    replacement_ = std::make_unique<FileReplacement>(directory, name);
    // fclose() closes the descriptor it is given, so the stream gets a duplicate and the one
    // replacement_ holds stays open for its commit.
    int fd = replacement_->fd() < 0 ? -1 : fcntl(replacement_->fd(), F_DUPFD_CLOEXEC, 0);
    if (fd >= 0 && !(stream_ = fdopen(fd, "w"))) {
        close(fd);
    }
    error_ = stream_ ? 0 : errno;
}

AtomicFile::~AtomicFile() {
    if (stream_) {
        fclose(stream_);
    }
}

int AtomicFile::commit() {
    if (!stream_) {
        errno = error_ ? error_ : EIO;
        return -1;
    }
    bool written = fflush(stream_) == 0 && !ferror(stream_);
    // The fclose() below may overwrite the errno of a failed flush.
    int saved = errno;
    bool closed = fclose(stream_) == 0;
    stream_ = nullptr;
    if (!written || !closed) {
        errno = written ? errno : saved;
        return -1;
    }
    if (int error = replacement_->commit(ownership_)) {
        errno = error;
        return -1;
    }
    return 0;
}
