/*
 * Opens a file below an already open directory, makes sure it is a regular one, and reads it up to
 * a bound. readReachedFile joins the steps: reachName finds the directory, openRegularFileAt opens
 * the last name there, and readAtMost collects the bytes. Errors travel as errno values, which
 * unreadFile turns into text at the end. The last name is never followed when it is a link,
 * whoever owns it.
 */
#include "foundation/reached_file.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

#include "foundation/reached_directory.h"

UniqueFd openRegularFileAt(int directory, const std::string& name, int flags, struct stat& status) {
    // O_NONBLOCK keeps the open of a FIFO from waiting for a writer, and O_NOCTTY keeps a terminal
    // from becoming the controlling one. The type is checked after the open, on the descriptor, so
    // it is the type of the very file that will be read.
    UniqueFd file(openat(directory, name.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!file || fstat(file.get(), &status) != 0) {
        return UniqueFd();
    }
    if (!S_ISREG(status.st_mode)) {
        errno = EINVAL;
        return UniqueFd();
    }
    return file;
}

int readAtMost(int fd, size_t limit, std::string& content) {
    content.clear();
    char chunk[65536];
    for (;;) {
        // One byte past the limit tells a file that is too large; content never exceeds it here.
        size_t room = limit - content.size();
        // With a limit of 10 the first read asks for 11 bytes. If 10 arrive, the next asks for 1:
        // end of file then means success, and one more byte means EFBIG. The 1 is added only when
        // room is below the chunk size, so even the largest limit cannot overflow.
        size_t wanted = room < sizeof chunk ? room + 1 : sizeof chunk;
        ssize_t got = read(fd, chunk, wanted);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            // errno is saved first because later calls may change it.
            int error = errno;
            content.clear();
            return error;
        }
        if (got == 0) {
            return 0;
        }
        content.append(chunk, static_cast<size_t>(got));
        if (content.size() > limit) {
            content.clear();
            return EFBIG;
        }
    }
}

// status is filled only once the file has been opened, so after an error it may hold nothing
// usable.
int readReachedFile(const std::string& path, size_t limit, std::string& content, struct stat& status,
                    ReachedName& reached) {
    content.clear();
    if (!reachName(path, reached)) {
        return errno;
    }
    UniqueFd file = openRegularFileAt(reached.directory.get(), reached.name, O_RDONLY, status);
    if (!file) {
        return errno;
    }
    return readAtMost(file.get(), limit, content);
}

std::string unreadFile(const char* path, int error, size_t limit) {
    std::string reason = error == EINVAL  ? "not a regular file"
                         : error == EFBIG ? "larger than " + std::to_string(limit) + " bytes"
                                          : strerror(error);
    return std::string(path ? path : "(none)") + ": " + reason;
}

// A NULL path is read as "", which reachName refuses with EINVAL, so the answer is "(none): not a
// regular file".
std::string readReachedRegularFile(const char* path, size_t limit, std::string* content) {
    struct stat status;
    ReachedName reached;
    int error = readReachedFile(path ? path : "", limit, *content, status, reached);
    return error == 0 ? std::string() : unreadFile(path, error, limit);
}
