// The UTC time stamp of .inf headers and directory attributes.
#pragma once

extern "C" {
/// Writes the current UTC time as "%Y%m%d%H%M%SZ" (15 characters) into the
/// buffer, at most size bytes with the NUL; returns the length written (0 when
/// it does not fit).
int utcTimestamp(char* buffer, int size);
}
