#include "webadmin-native/cron_lock.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "foundation/file_handles.h"
#include "foundation/lock_file.h"
#include "webcore/cron_conf.h"

namespace {

/// What this process holds. The thread that holds the configuration holds
/// the mutex once per hold, so it may hold again where any other thread waits.
struct Holding {
    std::recursive_mutex thread;
    int holds = 0;
    bool forEditing = false;
    int readError = 0;
    UniqueFd lock;
};

/// Never destroyed, so a hold at exit finds it still there.
Holding& holding() {
    static Holding* state = new Holding;
    return *state;
}

/// The server root; empty without one (nothing is locked then).
std::string serverRoot() {
    const char* root = getenv("ORBISK_ROOT");
    return root && *root ? std::string(root) : std::string();
}

/// The lock file in the server root. An edit that finds none makes it, mode
/// 0600, which root gives to the root's owner; one found there is used as it
/// is. It is never removed here: removing it would let the next editor lock a
/// new file beside one that waits on the old.
constexpr char LOCK_FILE[] = "searchcron.lock";

/// How long a hold waits for the lock: an editor holds it for one load and one
/// write. Past this, an edit is refused and a read goes on without the lock.
constexpr std::chrono::seconds LOCK_WAIT(10);
constexpr std::chrono::milliseconds LOCK_RETRY(2);

/// Takes the lock with operation on fd, waiting until the deadline at most.
bool lockBy(int fd, int operation, std::chrono::steady_clock::time_point deadline) {
    while (flock(fd, operation | LOCK_NB) != 0) {
        if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(LOCK_RETRY);
    }
    return true;
}

/// Gives a lock file that root has just made to the server root's owner, who
/// may then edit without root; false when that fails.
bool giveToRootOwner(int fd, const std::string& root) {
    struct stat directory;
    if (geteuid() != 0 || stat(root.c_str(), &directory) != 0 || directory.st_uid == 0) {
        return true;
    }
    return fchown(fd, directory.st_uid, directory.st_gid) == 0;
}

/// Opens the lock file for an edit, making it when missing; made says whether
/// this call did. A file removed between the two opens is looked for again
/// until the deadline.
UniqueFd openForEdit(const std::string& path, struct stat& status, bool& made,
                     std::chrono::steady_clock::time_point deadline) {
    do {
        UniqueFd file = openLockFile(path, O_RDWR | O_CREAT | O_EXCL, status);
        made = file.valid();
        if (made || errno != EEXIST) {
            return file;
        }
        file = openLockFile(path, O_RDWR, status);
        if (file.valid() || errno != ENOENT) {
            return file;
        }
    } while (std::chrono::steady_clock::now() < deadline);
    return UniqueFd();
}

/// The lock file of the server root locked with operation, on the file that
/// its path still names. None when it cannot be opened, is no regular file or
/// cannot be locked within LOCK_WAIT.
UniqueFd lockedFile(const std::string& root, int operation) {
    std::string path = root + "/" + LOCK_FILE;
    auto deadline = std::chrono::steady_clock::now() + LOCK_WAIT;
    do {
        struct stat status;
        bool made = false;
        UniqueFd file = operation == LOCK_EX ? openForEdit(path, status, made, deadline)
                                             : openLockFile(path, O_RDONLY, status);
        if (!file.valid() || !lockBy(file.get(), operation, deadline)) {
            return UniqueFd();
        }
        if (pathNamesFile(path, status)) {
            return !made || giveToRootOwner(file.get(), root) ? std::move(file) : UniqueFd();
        }
    } while (std::chrono::steady_clock::now() < deadline);  // closing the file let its lock go
    return UniqueFd();
}

/// Takes the thread's mutex and, for a first hold, the lock and the
/// configuration; false (nothing held) as CronHold says.
bool hold(bool forEditing) {
    Holding& state = holding();
    // Kept locked once per hold; let go when the hold fails, running out of memory included.
    std::unique_lock<std::recursive_mutex> thread(state.thread);
    if (state.holds > 0) {
        if (forEditing && !state.forEditing) {
            return false;
        }
        ++state.holds;
        thread.release();
        return true;
    }
    std::string root = serverRoot();
    if (!root.empty()) {
        state.lock = lockedFile(root, forEditing ? LOCK_EX : LOCK_SH);
        if (forEditing && !state.lock.valid()) {
            return false;
        }
    }
    state.readError = https_cron_conf_read() == 0 ? 0 : errno;
    state.forEditing = forEditing;
    state.holds = 1;
    thread.release();
    return true;
}

}  // namespace

void releaseCron() {
    Holding& state = holding();
    if (--state.holds == 0) {
        https_cron_conf_free();
        state.lock.reset();
    }
    state.thread.unlock();
}

CronHold::CronHold(bool forEditing) : held_(hold(forEditing)) {}

CronHold::~CronHold() {
    if (held_) {
        releaseCron();
    }
}

int CronHold::readError() const {
    return holding().readError;
}
