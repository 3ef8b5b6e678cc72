#include "webadmin-native/cron_lock.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

#include "foundation/file_handles.h"
#include "webcore/cron_conf.h"

namespace {

/// What this process holds. The thread that holds the configuration holds
/// the mutex once per hold, so it may hold again where any other thread waits.
struct Holding {
    std::recursive_mutex thread;
    int holds = 0;
    bool forEditing = false;
    UniqueFd lock;
};

/// Never destroyed, so a hold at exit finds it still there.
Holding& holding() {
    static Holding* state = new Holding;
    return *state;
}

/// The server root; empty without one (nothing is locked then). Its directory
/// is locked rather than a file in it: a file can be removed while held, and
/// the next editor would then lock a new file beside the holder.
std::string serverRoot() {
    const char* root = getenv("ORBISK_ROOT");
    return root && *root ? std::string(root) : std::string();
}

/// How long a hold waits for the lock. An editor holds it for one load and
/// one write, but anyone who may open the server root can take it too: past
/// this, an edit is refused and a read goes on without the lock.
constexpr std::chrono::seconds LOCK_WAIT(10);
constexpr std::chrono::milliseconds LOCK_RETRY(2);

/// Takes the lock with operation on fd, waiting at most LOCK_WAIT.
bool lockWithinWait(int fd, int operation) {
    auto deadline = std::chrono::steady_clock::now() + LOCK_WAIT;
    while (flock(fd, operation | LOCK_NB) != 0) {
        if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(LOCK_RETRY);
    }
    return true;
}

/// The directory at path, opened and locked with operation; none when it
/// cannot be opened or locked in time, or for an edit (LOCK_EX) when this
/// process may not write it.
UniqueFd lockedDirectory(const std::string& path, int operation) {
    UniqueFd directory(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!directory.valid() || (operation == LOCK_EX && faccessat(directory.get(), ".", W_OK, AT_EACCESS) != 0)) {
        return UniqueFd();
    }
    return lockWithinWait(directory.get(), operation) ? std::move(directory) : UniqueFd();
}

/// Takes the thread's mutex and, for a first hold, the lock and the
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
    std::string path = serverRoot();
    if (!path.empty()) {
        state.lock = lockedDirectory(path, forEditing ? LOCK_EX : LOCK_SH);
        if (forEditing && !state.lock.valid()) {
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
        state.lock.reset();
    }
    state.thread.unlock();
}
