#include "foundation/atomic_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/file_replacement.h"

AtomicFile::AtomicFile(const std::string& path, mode_t mode, mode_t ceiling)
    : replacement_(std::make_unique<FileReplacement>(AT_FDCWD, path)) {
    const struct stat* replaced = replacement_->replaced();
    mode_ = (replaced ? replaced->st_mode : mode) & ceiling & 0777;
    int fd = replacement_->fd() < 0 ? -1 : fcntl(replacement_->fd(), F_DUPFD_CLOEXEC, 0);
    if (fd >= 0 && !(stream_ = fdopen(fd, "w"))) {
        close(fd);
    }
}

AtomicFile::~AtomicFile() {
    if (stream_) {
        fclose(stream_);
    }
}

int AtomicFile::commit() {
    if (!stream_) {
        errno = replacement_->error() ? replacement_->error() : errno ? errno : EIO;
        return -1;
    }
    bool written = fflush(stream_) == 0 && !ferror(stream_);
    int saved = errno;
    bool closed = fclose(stream_) == 0;
    stream_ = nullptr;
    if (!written || !closed) {
        errno = written ? errno : saved;
        return -1;
    }
    if (int error = replacement_->commit(mode_)) {
        errno = error;
        return -1;
    }
    return 0;
}
