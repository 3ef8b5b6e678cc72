// Two iterators over the entries of a directory, each keeping one open stream between calls.
#pragma once

#include <cstddef>

/// With more == 0 the directory is (re)opened. Each call stores the next entry
/// name other than "." and ".." in name (cut to size bytes with its NUL; a
/// buffer of NAME_MAX + 1 bytes holds every name) and returns 1; at the end
/// the stream is closed and 0 returned.
int listDirEntries(int more, const char* directory, char* name, size_t size);

/// The same over the entries that are directories (links followed) and, when
/// prefix is not NULL, whose names begin with it (case-sensitive).
int listSubdirectories(int more, const char* directory, char* name, size_t size, const char* prefix);
