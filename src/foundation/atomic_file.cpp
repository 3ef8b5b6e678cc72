#include "foundation/atomic_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

AtomicFile::AtomicFile(const std::string& path, mode_t mode, mode_t ceiling) : path_(path) {
    struct stat existing;
    bool replacesFile = lstat(path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode);
    if (replacesFile) {
        mode = existing.st_mode;
    }
    mode &= ceiling & 0777;
    tempPath_ = path + ".tmpXXXXXX";
    int fd = mkostemp(tempPath_.data(), O_CLOEXEC);
    if (fd < 0) {
        tempPath_.clear();
        return;
    }
    if (replacesFile && fchown(fd, existing.st_uid, existing.st_gid) != 0) {
        // Not ours to give away: the new file stays the process's own.
    }
    if (fchmod(fd, mode) != 0 || !(stream_ = fdopen(fd, "w"))) {
        close(fd);
        unlink(tempPath_.c_str());
        tempPath_.clear();
    }
}

AtomicFile::~AtomicFile() {
    if (stream_) {
        fclose(stream_);
    }
    if (!tempPath_.empty()) {
        unlink(tempPath_.c_str());
    }
}

int AtomicFile::commit() {
    if (!stream_) {
        errno = errno ? errno : EIO;
        return -1;
    }
    bool written = fflush(stream_) == 0 && !ferror(stream_) && fsync(fileno(stream_)) == 0;
    int saved = errno;
    bool closed = fclose(stream_) == 0;
    stream_ = nullptr;
    if (!written || !closed) {
        errno = written ? errno : saved;
        return -1;
    }
    if (rename(tempPath_.c_str(), path_.c_str()) != 0) {
        return -1;
    }
    tempPath_.clear();
    return 0;
}
