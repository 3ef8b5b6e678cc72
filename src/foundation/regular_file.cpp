/*
 * Reads a whole settings file whose last name may be a link, provided root or the running user put
 * it there. readRegularFileReached does the work through reachFile, openRegularFileAt and
 * readAtMost; the other two functions wrap it, one dropping the directory and one turning the
 * error into text.
 */
#include "foundation/regular_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

#include "foundation/file_handles.h"
#include "foundation/reached_directory.h"
#include "foundation/reached_file.h"

int readRegularFileReached(const char* path, size_t limit, std::string& content, ReachedName& reached) {
    content.clear();
    // A NULL path is answered with ENOENT before a string is made from it.
    if (!path || !reachFile(path, reached)) {
        return path ? errno : ENOENT;
    }
    struct stat status;
    UniqueFd file = openRegularFileAt(reached.directory.get(), reached.name, O_RDONLY, status);
    if (!file) {
        return errno;
    }
    // A file already too large by its recorded size is refused without reading a byte. This is
    // only a shortcut, since a file such as those in /proc can report 0 and still have content;
    // the bound in readAtMost is what holds.
    if (static_cast<unsigned long long>(status.st_size) > limit) {
        return EFBIG;
    }
    // The file may grow while it is read.
    return readAtMost(file.get(), limit, content);
}

// The directory descriptor is closed on return, so a caller that means to rewrite the file needs
// readRegularFileReached instead.
int readRegularFileError(const char* path, size_t limit, std::string& content) {
    ReachedName reached;
    return readRegularFileReached(path, limit, content, reached);
}

std::string readRegularFile(const char* path, size_t limit, std::string* content) {
    int error = readRegularFileError(path, limit, *content);
    return error == 0 ? std::string() : unreadFile(path, error, limit);
}
