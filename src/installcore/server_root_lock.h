// The exclusive lock of a server root, held while its installed files and records change.
#pragma once

#include <string>

/// Holds an exclusive lock (flock) on the lock file ".lock" in the server
/// root's setup directory, which it creates when missing, for as long as the
/// object lives. Another process that asks for the same root waits until the
/// lock is free, saying so once through the notice. Within a process the lock
/// is re-entrant: nested holders of one root share it, and it is released
/// when the outermost goes (so `setup` and `uninstall` may hold it for a whole
/// run while the component operations take it again).
class ServerRootLock {
public:
    explicit ServerRootLock(const std::string& serverRoot);
    ~ServerRootLock();
    ServerRootLock(const ServerRootLock&) = delete;
    ServerRootLock& operator=(const ServerRootLock&) = delete;

    /// False when the lock file could not be made or locked (error() says why).
    bool held() const { return slot_ >= 0; }
    int error() const { return error_; }

private:
    int slot_ = -1;
    int error_ = 0;
};

/// Told once, with the server root, when a lock is taken by another process
/// and this one waits.
using ServerRootLockNotice = void (*)(const char* serverRoot);
/// Replaces the notice (NULL: the default, a line on standard error and in the setup log).
void setServerRootLockNotice(ServerRootLockNotice notice);

/// Name of the lock file in the setup directory.
extern const char* const SERVER_ROOT_LOCK_FILE;
