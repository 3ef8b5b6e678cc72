#include "webcore/text_file.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace webcore {

namespace {

bool writeAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

/// Closes fd and fails with errno set to error.
ReadResult failClosing(int fd, int error) {
    close(fd);
    errno = error;
    return ReadResult::Failed;
}

}  // namespace

ReadResult readTextFile(const std::string& path, std::string& text) {
    text.clear();
    // Opened without waiting: a FIFO with no writer would hold the reader up for good.
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return errno == ENOENT ? ReadResult::Missing : ReadResult::Failed;
    }
    struct stat status;
    if (fstat(fd, &status) != 0) {
        return failClosing(fd, errno);
    }
    if (!S_ISREG(status.st_mode)) {
        return failClosing(fd, EINVAL);
    }
    char buffer[8192];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) != 0) {
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return failClosing(fd, errno);
        }
        text.append(buffer, static_cast<size_t>(n));
    }
    close(fd);
    return ReadResult::Read;
}

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

bool replaceTextFile(const std::string& path, const std::string& text) {
    std::string temporary = path + ".XXXXXX";
    int fd = mkostemp(&temporary[0], O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    struct stat existing;
    mode_t mode = stat(path.c_str(), &existing) == 0 ? (existing.st_mode & 07777) : 0644;
    bool written = fchmod(fd, mode) == 0 && writeAll(fd, text) && fsync(fd) == 0;
    int saved = errno;
    if (close(fd) != 0 && written) {
        written = false;
        saved = errno;
    }
    if (written) {
        if (rename(temporary.c_str(), path.c_str()) == 0) {
            return true;
        }
        saved = errno;
    }
    unlink(temporary.c_str());
    errno = saved;
    return false;
}

}  // namespace webcore
