// Copying one file's bytes to another path.
#pragma once

#include <sys/types.h>

/// Writes the first size bytes of the regular file from into the empty file to, at the same
/// offsets, only where the source holds data: its holes stay holes, so the copy takes no more
/// disk than the source. A source that ends sooner gives a shorter copy; where the file system
/// tells no holes, the source is copied to its end. 0, or the errno of the failing step, with
/// readFailed telling a failed read of the source from a failed write.
int copyFileContent(int to, int from, off_t size, bool& readFailed);

/// Copies source to destination through a FileReplacement, which replaces a file or a
/// symbolic link that stood there without writing into it or following it, and keeps nothing
/// of it: the copy takes the source's owner, group and permission bits (never a set-user-ID
/// or set-group-ID bit; a process other than root keeps a copy it cannot give away), its bytes
/// and its holes, so it takes no more disk than the source. The source must be a regular file,
/// reached without following a symbolic link (ELOOP) and never waited for (anything else:
/// EINVAL). 0 when everything was copied, else the errno of the failing step; the destination
/// then stays as it was.
int copyFile(const char* destination, const char* source);
/// The same with the destination taken in the open directory (AT_FDCWD: the working directory).
int copyFileAt(int directory, const char* destination, const char* source);
/// The same with the source, too, taken in an open directory of its own.
int copyFileBetween(int sourceDirectory, const char* source, int destinationDirectory, const char* destination);
