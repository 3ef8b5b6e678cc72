// Exclusive use of the search cron configuration for one read-modify-write.
#pragma once

#include <mutex>

#include "foundation/file_handles.h"

/// Held by the threads of this process through one mutex and by other
/// processes through flock on "<configuration>.lock", so an edit is never
/// lost between another editor's read and write. A thread holds at most one
/// (CronBase counts its own nested holds).
class CronLock {
public:
    /// Blocks until the configuration is ours; false when the lock file
    /// cannot be opened (nothing is held then).
    bool acquire();
    void release();

private:
    std::unique_lock<std::mutex> threads_;
    UniqueFd file_;
};
