#include "foundation/file_replacement.h"

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

namespace {

/// Names tried for the new version before giving up.
constexpr int TEMPORARY_NAME_TRIES = 100;

std::string randomSuffix() {
    unsigned char bytes[6] = {};
    if (getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
        return std::string();
    }
    char text[2 * sizeof bytes + 1];
    for (size_t i = 0; i < sizeof bytes; ++i) {
        snprintf(text + 2 * i, 3, "%02x", bytes[i]);
    }
    return text;
}

/// Gives the file the owner and group, where the process may give them: a
/// process other than root's keeps a file it cannot give away.
bool giveOwnership(int fd, const FileOwnership& ownership) {
    return fchown(fd, ownership.owner, ownership.group) == 0 || (errno == EPERM && geteuid() != 0);
}

}  // namespace

FileOwnership ownershipOf(const struct stat& status) {
    FileOwnership ownership;
    ownership.found = true;
    ownership.owner = status.st_uid;
    ownership.group = status.st_gid;
    ownership.mode = status.st_mode & 0777;
    return ownership;
}

FileReplacement::FileReplacement(int directory, const std::string& name) : directory_(directory), name_(name) {
    for (int i = 0; i < TEMPORARY_NAME_TRIES && !file_; ++i) {
        std::string suffix = randomSuffix();
        if (suffix.empty()) {
            return;
        }
        temporary_ = name + ".tmp" + suffix;
        file_.reset(openat(directory, temporary_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!file_ && errno != EEXIST) {
            break;
        }
    }
    if (!file_) {
        temporary_.clear();
    }
}

FileReplacement::~FileReplacement() {
    if (!temporary_.empty()) {
        int error = errno;
        unlinkat(directory_, temporary_.c_str(), 0);
        errno = error;
    }
}

int FileReplacement::commit(const FileOwnership& ownership) {
    if (!file_) {
        return errno ? errno : EBADF;
    }
    // Ownership first: a change of owner would take set-ID bits away anyway.
    bool done = fsync(file_.get()) == 0 && (!ownership.found || giveOwnership(file_.get(), ownership)) &&
                fchmod(file_.get(), ownership.mode & 0777) == 0;
    if (!done) {
        return errno;
    }
    if (!file_.reset()) {
        return errno;
    }
    if (renameat(directory_, temporary_.c_str(), directory_, name_.c_str()) != 0) {
        return errno;
    }
    temporary_.clear();
    return 0;
}
