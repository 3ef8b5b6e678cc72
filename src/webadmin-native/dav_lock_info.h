// The WebDAV lock view of the administration server: the direct locks of a
// URL as text lines, and their removal.
#pragma once

#include <ctime>

/// The clock of the lock lines' timeouts; tests replace it.
extern time_t (*lockInfoClock)();

extern "C" {
/// A NULL-terminated array of lock lines, one per direct lock of the URI in
/// the database's order; each line and the array are freed with free. NULL
/// (after a line on standard error) for no locks or an error.
char** getDirectLockInfoForURI(const char* lockDb, const char* uri);
/// Removes the URI's direct locks (third is handed on unchanged); 1 or 0.
int clearDirectLocksForURI(const char* lockDb, const char* uri, const char* third);
}
