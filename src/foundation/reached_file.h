// Opening and reading a file in a directory that another user may change:
// never through a link, never waiting, never without a bound.
#pragma once

#include <cstddef>
#include <string>
#include <sys/stat.h>

#include "foundation/file_handles.h"
#include "foundation/reached_directory.h"

/// Opens the file name in the open directory with flags (O_RDONLY or O_RDWR), without
/// following a link (ELOOP) and without waiting on it, and fills status; only a regular
/// file is taken (EINVAL for anything else). None, with errno set, otherwise.
UniqueFd openRegularFileAt(int directory, const std::string& name, int flags, struct stat& status);

/// Reads what is left of fd into content, reading at most limit + 1 bytes whatever
/// the file claims its size is. 0, or the errno of a failed read; EFBIG when there is
/// more than limit bytes (content is then empty).
int readAtMost(int fd, size_t limit, std::string& content);

/// Reads the regular file at path, reached by reachName and opened by
/// openRegularFileAt, at most limit bytes of it, and fills status and reached (whose
/// directory stays open when the file itself is missing, for a replacement to be made
/// there). 0, or the errno of the step that failed (ENOENT: it or its directory is
/// missing; EFBIG: too large).
int readReachedFile(const std::string& path, size_t limit, std::string& content, struct stat& status,
                    ReachedName& reached);

/// Why the file at path was not read, as "<path>: <reason>", for the errno of a read above
/// (EINVAL: "not a regular file"; EFBIG: "larger than <limit> bytes").
std::string unreadFile(const char* path, int error, size_t limit);

/// The same, answered as readRegularFile answers: empty on success; otherwise why
/// not, as "<path>: <reason>", and *content is empty.
std::string readReachedRegularFile(const char* path, size_t limit, std::string* content);
