#include "webadmin-native/cron_lock.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>

#include "foundation/file_handles.h"
#include "webcore/cron_conf.h"

namespace {

/// What this process holds. The thread that holds the configuration holds
/// the mutex once per hold, so it may hold again where any other thread waits.
struct Holding {
    std::recursive_mutex thread;
    int holds = 0;
    bool forEditing = false;
    UniqueFd lockFile;
};

/// Never destroyed, so a hold at exit finds it still there.
Holding& holding() {
    static Holding* state = new Holding;
    return *state;
}

/// The lock file in the server root; empty without one (nothing is locked then).
std::string lockPath() {
    const char* root = getenv("ORBISK_ROOT");
    return root && *root ? std::string(root) + "/searchcron.lock" : std::string();
}

/// The lock file opened with flags and locked with operation; none when it
/// cannot be opened, is no regular file or cannot be locked.
UniqueFd lockedFile(const std::string& path, int flags, int operation) {
    UniqueFd file(open(path.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600));
    struct stat status;
    if (!file.valid() || fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return UniqueFd();
    }
    int result;
    while ((result = flock(file.get(), operation)) != 0 && errno == EINTR) {
    }
    return result == 0 ? std::move(file) : UniqueFd();
}

/// Takes the thread's mutex and, for a first hold, the lock file and the
/// configuration; false (nothing held) as holdCronForEditing says.
bool hold(bool forEditing) {
    Holding& state = holding();
    state.thread.lock();
    if (state.holds > 0) {
        if (forEditing && !state.forEditing) {
            state.thread.unlock();
            return false;
        }
        ++state.holds;
        return true;
    }
    std::string path = lockPath();
    if (!path.empty()) {
        state.lockFile = forEditing ? lockedFile(path, O_RDWR | O_CREAT, LOCK_EX) : lockedFile(path, O_RDONLY, LOCK_SH);
        if (forEditing && !state.lockFile.valid()) {
            state.thread.unlock();
            return false;
        }
    }
    // What the read reports is not looked at: the library leaves it open.
    https_cron_conf_read();
    state.forEditing = forEditing;
    state.holds = 1;
    return true;
}

}  // namespace

void holdCronForReading() {
    hold(false);
}

bool holdCronForEditing() {
    return hold(true);
}

void releaseCron() {
    Holding& state = holding();
    if (--state.holds == 0) {
        https_cron_conf_free();
        state.lockFile.reset();
    }
    state.thread.unlock();
}
