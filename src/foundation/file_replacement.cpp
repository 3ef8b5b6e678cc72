#include "foundation/file_replacement.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

namespace {

/// Names tried before the directory is taken to refuse every new one.
constexpr int kMostTries = 100;

/// ".tmp" and twelve random letters and digits; empty when no random bytes could be had.
std::string randomSuffix() {
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char bytes[12];
    if (getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
        return std::string();
    }
    std::string suffix = ".tmp";
    for (unsigned char byte : bytes) {
        suffix += kAlphabet[byte % (sizeof kAlphabet - 1)];
    }
    return suffix;
}

}  // namespace

FileReplacement::FileReplacement(int directory, std::string name) : directory_(directory), name_(std::move(name)) {
    replacesFile_ = fstatat(directory_, name_.c_str(), &replaced_, AT_SYMLINK_NOFOLLOW) == 0 &&
                    S_ISREG(replaced_.st_mode);
    for (int tries = 0; tries < kMostTries; ++tries) {
        std::string suffix = randomSuffix();
        if (suffix.empty()) {
            error_ = errno;
            return;
        }
        std::string temporary = name_ + suffix;
        file_.reset(openat(directory_, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (file_) {
            temporary_ = std::move(temporary);
            return;
        }
        if (errno != EEXIST) {
            break;
        }
    }
    error_ = errno;
}

FileReplacement::~FileReplacement() {
    if (!temporary_.empty()) {
        unlinkat(directory_, temporary_.c_str(), 0);
    }
}

int FileReplacement::commit(mode_t mode) {
    if (!file_) {
        return error_ != 0 ? error_ : EBADF;
    }
    if (replacesFile_ && fchown(file_.get(), replaced_.st_uid, replaced_.st_gid) != 0) {
        // Not ours to give away: the new version stays the process's own.
    }
    // After the owner: a change of owner may clear bits.
    if (fchmod(file_.get(), mode & 0777) != 0 || fsync(file_.get()) != 0 || !file_.reset() ||
        renameat(directory_, temporary_.c_str(), directory_, name_.c_str()) != 0) {
        error_ = errno;
        return error_;
    }
    temporary_.clear();
    return 0;
}
