// One line of the WebDAV lock view: the fields of a lock, "|" between them.
#pragma once

#include <ctime>
#include <string>

#include "webdav/dav_admin_locks.h"

/// "url=...|owner=...|lockscope=...|timeout=...|opaquelocktoken=..." for the
/// lock, its timeout counted from now. In the URL and the owner, "%", "|", the
/// control characters and each byte outside valid UTF-8 are written as in a
/// URL ("%25", "%7C", "%0A", "%E9"...), so a value never adds a field or a
/// line, reaches Java unchanged, and decoding gives it back.
std::string lockLine(const orws_dav_lock& lock, time_t now);
