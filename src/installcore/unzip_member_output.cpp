/*
 * Writes a new entry so that its final name appears only once the content is complete. A file
 * starts unnamed if possible, else under a temporary name that is also registered for removal by
 * the signal handler; links take the second way. The expected order is create, write, finishFile,
 * then moveTo or moveToVacant, and the destructor removes what was not moved. The state of
 * unnamed_ and name_ decides which way each later step takes.
 */
#include "installcore/unzip_member_output.h"

#include "installcore/unzip_signal_hooks.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

namespace {

constexpr int kCreateAttempts = 100;

EntryUnlinker entryUnlinker = unlinkat;
std::atomic<bool> unnamedFilesAllowed{true};

/// An unnamed file is linked in through its /proc/self/fd entry, which needs
/// no privilege; without /proc every file gets a temporary name.
bool unnamedFilesLinkable() {
    static const bool linkable = access("/proc/self/fd", X_OK) == 0;
    return unnamedFilesAllowed && linkable;
}

// The process id keeps processes apart and the atomic counter keeps threads apart. A leftover file
// with the same name is met by the retry in create.
std::string temporaryName() {
    static std::atomic<unsigned> counter{0};
    return ".unzip-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
}

}  // namespace

// The slot is cleared before name_ goes away, because the signal handler reads that very buffer.
// An unnamed file needs no unlinking: it vanishes when its descriptor closes.
TemporaryEntry::~TemporaryEntry() {
    file_.reset();
    if (!name_.empty()) {
        clearPendingTemporary(signalSlot_);
        unlinkat(dirFd_, name_.c_str(), 0);
    }
}

bool TemporaryEntry::createFile(int dirFd) {
    return createUnnamed(dirFd) || create(dirFd, nullptr);
}

bool TemporaryEntry::createUnnamed(int dirFd) {
    if (!unnamedFilesLinkable()) {
        return false;
    }
    file_.reset(openat(dirFd, ".", O_WRONLY | O_TMPFILE | O_CLOEXEC, 0600));
    if (!file_) {
        return false;  // not on this file system: a temporary name then
    }
    dirFd_ = dirFd;
    unnamed_ = true;
    return true;
}

bool TemporaryEntry::createLink(int dirFd, const std::string& target) {
    return create(dirFd, &target);
}

bool TemporaryEntry::create(int dirFd, const std::string* linkTarget) {
    for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
        std::string name = temporaryName();
        bool created;
        if (linkTarget) {
            created = symlinkat(linkTarget->c_str(), dirFd, name.c_str()) == 0;
        } else {
            file_.reset(openat(dirFd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
            created = static_cast<bool>(file_);
        }
        if (created) {
            dirFd_ = dirFd;
            name_ = std::move(name);
            // Registered only after the move into name_, since the pointer must stay valid until
            // the slot is cleared and the local string dies here. A result of -1 is harmless to
            // clear later.
            signalSlot_ = setPendingTemporary(dirFd_, name_.c_str());
            return true;
        }
        // Only a name already taken is worth another try; other errors would come back, and errno
        // is left for the caller.
        if (errno != EEXIST) {
            return false;
        }
    }
    return false;
}

bool TemporaryEntry::write(const unsigned char* data, size_t size) {
    // The CRC-32 and size cover the whole block before it is written, so after a failed write they
    // may count bytes that never reached the file.
    crc_ = static_cast<uint32_t>(crc32_z(crc_, data, size));
    size_ += size;
    while (size > 0) {
        ssize_t n = ::write(file_.get(), data, size);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            // A write of nothing sets no errno, so it is reported as a full disk instead of some
            // stale error.
            errno = n == 0 ? ENOSPC : errno;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool TemporaryEntry::finishFile(mode_t permissions, const struct timespec& modified) {
    // The access time is left alone. The modification time has to be set after the last write,
    // which would otherwise change it again.
    struct timespec times[2] = {{0, UTIME_OMIT}, modified};
    if (fchmod(file_.get(), permissions) != 0 || futimens(file_.get(), times) != 0) {
        return false;
    }
    // An unnamed file stays open, because linkUnnamed reaches it through its descriptor.
    return unnamed_ || file_.reset();
}

bool TemporaryEntry::moveTo(const std::string& name) {
    if (unnamed_) {
        return linkUnnamed(name);
    }
    return renamed(renameat(dirFd_, name_.c_str(), dirFd_, name.c_str()));
}

// Linking never replaces an existing entry, so the unnamed case needs no flag; a rename would
// replace it without RENAME_NOREPLACE.
bool TemporaryEntry::moveToVacant(const std::string& name) {
    if (unnamed_) {
        return linkUnnamed(name);
    }
    return renamed(renameat2(dirFd_, name_.c_str(), dirFd_, name.c_str(), RENAME_NOREPLACE));
}

// The /proc entry is itself a symbolic link, hence AT_SYMLINK_FOLLOW. If the close fails, the new
// name is removed again and the error kept, because the descriptor is gone and a second attempt
// could only repeat that error.
bool TemporaryEntry::linkUnnamed(const std::string& name) {
    if (closeError_ != 0) {
        errno = closeError_;
        return false;
    }
    std::string self = "/proc/self/fd/" + std::to_string(file_.get());
    if (linkat(AT_FDCWD, self.c_str(), dirFd_, name.c_str(), AT_SYMLINK_FOLLOW) != 0) {
        return false;
    }
    if (!file_.reset()) {
        closeError_ = errno;
        unlinkat(dirFd_, name.c_str(), 0);
        errno = closeError_;
        return false;
    }
    unnamed_ = false;
    return true;
}

// On failure the temporary name and its slot stay as they are, so the move can be tried again. On
// success the slot is cleared before the string it points to, and the empty name_ tells the
// destructor to leave the entry alone.
bool TemporaryEntry::renamed(int result) {
    if (result != 0) {
        return false;
    }
    clearPendingTemporary(signalSlot_);
    signalSlot_ = -1;
    name_.clear();
    return true;
}

// Any failure to look the name up counts as clear, which leaves the real error to the step that
// creates the entry. A file "tool" that cannot be unlinked becomes "tool.deleteme", replacing an
// earlier file of that name.
Clearance clearWay(int dirFd, const std::string& name) {
    struct stat st;
    if (fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        return Clearance::clear;
    }
    if (S_ISDIR(st.st_mode)) {
        return Clearance::directory;
    }
    if (entryUnlinker(dirFd, name.c_str(), 0) == 0) {
        return Clearance::clear;
    }
    std::string aside = name + ".deleteme";
    return renameat(dirFd, name.c_str(), dirFd, aside.c_str()) == 0 ? Clearance::movedAside : Clearance::blocked;
}

void setUnnamedFiles(bool allowed) {
    unnamedFilesAllowed = allowed;
}

void setEntryUnlinker(EntryUnlinker unlinker) {
    entryUnlinker = unlinker ? unlinker : unlinkat;
}
