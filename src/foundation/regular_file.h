// Reading a settings file that someone else may have named: never waits on it, never reads
// without end, and follows no link of another user's.
#pragma once

#include <cstddef>
#include <string>

#include "foundation/reached_directory.h"

/// The largest answers file or install cache the programs take from their command line.
constexpr size_t SETTINGS_FILE_LIMIT = 4 * 1024 * 1024;
/// The largest configuration file of a server root that is read (ldap.conf, kvusers.conf...).
constexpr size_t CONF_FILE_LIMIT = 1024 * 1024;

/// Reads the whole file at path into content. The file is reached by reachFile (a link is
/// followed only when root or the running user put it there), opened without waiting (a FIFO
/// with no writer does not block) and taken only when it is a regular file of at most limit
/// bytes, so that a FIFO, a device, a socket or a directory is refused before anything is
/// read. 0, or the errno of the step that failed (ENOENT: it or its directory is missing;
/// ELOOP: another user's link; EINVAL: no regular file; EFBIG: too large); content is then empty.
int readRegularFileError(const char* path, size_t limit, std::string& content);
/// The same, filling reached with the file's directory, held open, and its name there (the
/// directory stays open when the file itself is missing), so that a rewrite is made where the
/// read was, never by the path again.
int readRegularFileReached(const char* path, size_t limit, std::string& content, ReachedName& reached);

/// The same, answered as a text: empty on success; otherwise why not, as "<path>: <reason>".
std::string readRegularFile(const char* path, size_t limit, std::string* content);
