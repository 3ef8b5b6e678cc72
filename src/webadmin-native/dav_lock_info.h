// The WebDAV lock view of the administration server: the direct locks of a
// URL as text lines, and their removal.
#pragma once

#include <ctime>
#include <memory>

#include "webdav/dav_admin_locks.h"

/// The clock of the lock lines' timeouts; tests replace it.
extern time_t (*lockInfoClock)();

struct LockListFree {
    void operator()(orws_dav_lock* locks) const { orws_dav_admin_destroy_locks_memory(locks); }
};
using LockList = std::unique_ptr<orws_dav_lock, LockListFree>;

/// The direct locks of the URI in the database's order; none, after a line on
/// standard error, for no locks or an error.
LockList directLocksForURI(const char* lockDb, const char* uri);

extern "C" {
/// A NULL-terminated array of lock lines, one per direct lock of the URI in
/// the database's order; each line and the array are freed with free. NULL
/// (after a line on standard error) for no locks or an error.
char** getDirectLockInfoForURI(const char* lockDb, const char* uri);
/// Removes the URI's direct locks (third is handed on unchanged); 1 or 0.
int clearDirectLocksForURI(const char* lockDb, const char* uri, const char* third);
}
