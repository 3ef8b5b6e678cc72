/*
 * Makes a directory, composes the name of one file in it, and later deletes both. create fills two
 * fixed buffers and remove empties them; an empty buffer means there is nothing to delete, so
 * remove may be repeated. create must not run again before remove, because it overwrites the
 * names.
 */
#include "installcore/private_directory.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

/// Unlinks what the file's atomic writer left ("<fileName>.tmp..."), which a signal
/// may have cut short in the middle of writing; only system calls.
void removeWriterTemporaries(const char* directory, const char* fileName) {
    int handle = open(directory, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (handle < 0) {
        return;
    }
    size_t nameLength = strlen(fileName);
    // The kernel writes whole records here, hence the alignment; a stack buffer avoids the
    // allocation that opendir makes.
    alignas(struct dirent64) char entries[4096];
    ssize_t filled;
    while ((filled = getdents64(handle, entries, sizeof entries)) > 0) {
        for (ssize_t at = 0; at < filled;) {
            const auto* entry = reinterpret_cast<const struct dirent64*>(entries + at);
            if (strncmp(entry->d_name, fileName, nameLength) == 0 &&
                strncmp(entry->d_name + nameLength, ".tmp", 4) == 0) {
                unlinkat(handle, entry->d_name, 0);
            }
            // Records differ in length, so each one tells where the next begins.
            at += entry->d_reclen;
        }
    }
    close(handle);
}

}  // namespace

bool PrivateDirectory::create(const char* temporaryDirectory, const char* prefix, const char* fileName) {
    int length = snprintf(directory_, sizeof directory_, "%s/%s.XXXXXX", temporaryDirectory, prefix);
    size_t nameLength = strlen(fileName);
    // Directory, slash, file name and final NUL must all fit, which also covers the copies into
    // file_. snprintf returns the untruncated length, so a cut-off name is caught too.
    if (length < 0 || static_cast<size_t>(length) + 1 + nameLength >= sizeof directory_) {
        directory_[0] = '\0';
        errno = ENAMETOOLONG;
        return false;
    }
    if (!mkdtemp(directory_)) {
        directory_[0] = '\0';
        return false;
    }
    // mkdtemp replaced the X's in place, so the length is still right.
    memcpy(file_, directory_, static_cast<size_t>(length));
    file_[length] = '/';
    memcpy(file_ + length + 1, fileName, nameLength + 1);
    return true;
}

void PrivateDirectory::remove() {
    if (file_[0]) {
        unlink(file_);
        // The file's name is read from file_ behind the directory and slash, so both buffers must
        // still be filled here.
        removeWriterTemporaries(directory_, file_ + strlen(directory_) + 1);
        file_[0] = '\0';
    }
    if (directory_[0]) {
        rmdir(directory_);
        directory_[0] = '\0';
    }
}
