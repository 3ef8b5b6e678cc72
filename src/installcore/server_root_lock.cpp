#include "installcore/server_root_lock.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "foundation/file_handles.h"
#include "foundation/install_log.h"
#include "foundation/lock_file.h"
#include "installcore/file_names.h"
#include "installcore/safe_directories.h"

const char* const SERVER_ROOT_LOCK_FILE = ".lock";

namespace {

/// A lock this process holds: the lock file's identity and how many holders share it.
struct HeldLock {
    pid_t owner;
    dev_t device;
    ino_t inode;
    UniqueFd file;
    int holders;
};

std::vector<HeldLock> heldLocks;

void defaultNotice(const char* serverRoot) {
    fprintf(stderr, "Another installation is changing %s: waiting for it to finish\n", serverRoot);
    setupLog(INFO, nullptr, "Another installation is changing %s: waiting for it to finish", serverRoot);
}

ServerRootLockNotice notice = nullptr;

/// A forked child does not hold its parent's locks: it drops its copies, which
/// would otherwise keep a lock alive after the parent let it go.
void dropInheritedLocks() {
    for (HeldLock& held : heldLocks) {
        if (held.owner != getpid()) {
            held.file.reset();
            held.holders = 0;
        }
    }
}

int heldSlot(const struct stat& status) {
    for (size_t i = 0; i < heldLocks.size(); ++i) {
        const HeldLock& held = heldLocks[i];
        if (held.holders > 0 && held.device == status.st_dev &&
            held.inode == status.st_ino) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int freeSlot() {
    for (size_t i = 0; i < heldLocks.size(); ++i) {
        if (heldLocks[i].holders == 0) {
            return static_cast<int>(i);
        }
    }
    heldLocks.push_back(HeldLock{0, 0, 0, UniqueFd(), 0});
    return static_cast<int>(heldLocks.size() - 1);
}

/// Waits for the exclusive lock; the notice is given once when another process holds it.
int lockExclusively(int fd, const std::string& serverRoot, bool& noticeGiven) {
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
        return 0;
    }
    if (errno != EWOULDBLOCK) {
        return errno;
    }
    if (!noticeGiven) {
        (notice ? notice : defaultNotice)(serverRoot.c_str());
        noticeGiven = true;
    }
    while (flock(fd, LOCK_EX) != 0) {
        if (errno != EINTR) {
            return errno;
        }
    }
    return 0;
}

std::string lockPath(const std::string& serverRoot) {
    return serverRoot + "/" + SETUP_DIR + "/" + SERVER_ROOT_LOCK_FILE;
}

/// Opens, or creates, the lock file in the server root's setup directory, reached (or made,
/// with Create) as openDirectorySafely walks: a directory others could change on the way,
/// another user's link or a link inside the root fails with EPERM, so no lock file of this
/// user's lands where another user leads it.
UniqueFd openLockFileIn(const std::string& serverRoot, LockDirectory directory, struct stat& status) {
    UniqueFd reached = openDirectorySafely(serverRoot.c_str(), SETUP_DIR, directory == LockDirectory::Create);
    if (!reached.valid()) {
        return UniqueFd();
    }
    return openLockFileAt(reached.get(), SERVER_ROOT_LOCK_FILE, O_RDWR | O_CREAT, status);
}

}  // namespace

void setServerRootLockNotice(ServerRootLockNotice replacement) {
    notice = replacement;
}

ServerRootLock::ServerRootLock(const std::string& serverRoot, LockDirectory directory)
    : path_(lockPath(serverRoot)) {
    dropInheritedLocks();
    bool noticeGiven = false;
    for (;;) {
        struct stat status;
        UniqueFd file = openLockFileIn(serverRoot, directory, status);
        if (!file.valid()) {
            error_ = errno;
            return;
        }
        int slot = heldSlot(status);
        if (slot < 0) {
            if (int error = lockExclusively(file.get(), serverRoot, noticeGiven)) {
                error_ = error;
                return;
            }
            if (!pathNamesFile(path_, status)) {
                continue;  // closing the file lets its lock go
            }
            slot = freeSlot();
            heldLocks[static_cast<size_t>(slot)] = HeldLock{getpid(), status.st_dev, status.st_ino, std::move(file), 0};
        }
        ++heldLocks[static_cast<size_t>(slot)].holders;
        slot_ = slot;
        return;
    }
}

std::string ServerRootLock::failure() const {
    return "Cannot lock " + path_ + ": " + (error_ == EINVAL ? "Not a regular file" : strerror(error_));
}

bool ServerRootLock::isOn(int fd) const {
    struct stat status;
    if (slot_ < 0 || fd < 0 || fstat(fd, &status) != 0) {
        return false;
    }
    const HeldLock& held = heldLocks[static_cast<size_t>(slot_)];
    return held.device == status.st_dev && held.inode == status.st_ino;
}

UniqueFd openServerRootLockFile(const std::string& serverRoot) {
    struct stat status;
    return openLockFileIn(serverRoot, LockDirectory::Existing, status);
}

ServerRootLock::~ServerRootLock() {
    if (slot_ < 0) {
        return;
    }
    HeldLock& held = heldLocks[static_cast<size_t>(slot_)];
    if (--held.holders == 0) {
        held.file.reset();  // closing the only descriptor releases the lock
    }
}
