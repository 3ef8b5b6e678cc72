// The exclusive lock of a server root, held while its installed files and records change.
#pragma once

#include <string>

#include "foundation/file_handles.h"

/// Whether taking the lock makes the setup directory (and the server root) when they
/// are gone, or fails with ENOENT, so that a root another run removed stays removed.
/// Either way the setup directory is reached, and made, as openDirectorySafely walks: a
/// directory on the way that another user could change, another user's link, or a link
/// inside the root, fails the lock (EPERM).
enum class LockDirectory { Create, Existing };

/// Holds an exclusive lock (flock) on the lock file ".lock" in the server
/// root's setup directory, which it creates when missing, for as long as the
/// object lives; a lock file that is not a regular file is not locked. Another
/// process that asks for the same root waits until the lock is free, saying so
/// once through the notice. Within a process the lock
/// is re-entrant: nested holders of one root share it, and it is released
/// when the outermost goes (so `setup` and `uninstall` may hold it for a whole
/// run while the component operations take it again). Another run may unlink the
/// lock file once it has emptied the setup directory; a lock is only taken on the
/// file that the path still names, so every run of a root shares it.
class ServerRootLock {
public:
    explicit ServerRootLock(const std::string& serverRoot, LockDirectory directory = LockDirectory::Create);
    ~ServerRootLock();
    ServerRootLock(const ServerRootLock&) = delete;
    ServerRootLock& operator=(const ServerRootLock&) = delete;

    /// False when the lock file could not be made or locked (error() says why).
    bool held() const { return slot_ >= 0; }
    /// The system error number; EINVAL when the lock file is not a regular file.
    int error() const { return error_; }
    /// "Cannot lock <lock file>: <reason>", for a lock not held.
    std::string failure() const;
    /// True when the lock is held on the file that fd is open on.
    bool isOn(int fd) const;

private:
    std::string path_;
    int slot_ = -1;
    int error_ = 0;
};

/// Told once, with the server root, when a lock is taken by another process
/// and this one waits.
using ServerRootLockNotice = void (*)(const char* serverRoot);
/// Replaces the notice (NULL: the default, a line on standard error and in the setup log).
void setServerRootLockNotice(ServerRootLockNotice notice);

/// Opens the lock file of an existing setup directory, reached as the lock reaches it,
/// creating the file but not locking it. Kept open, it tells whether a lock taken later is on the same file, that
/// is whether no run emptied the setup directory in between (the file cannot be
/// replaced by one that takes over its identity while it is open).
UniqueFd openServerRootLockFile(const std::string& serverRoot);

/// Name of the lock file in the setup directory.
extern const char* const SERVER_ROOT_LOCK_FILE;
