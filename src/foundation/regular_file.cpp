#include "foundation/regular_file.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/file_handles.h"
#include "foundation/reached_file.h"

namespace {

std::string failure(const char* path, const std::string& reason) {
    return std::string(path) + ": " + reason;
}

}  // namespace

std::string readRegularFile(const char* path, size_t limit, std::string* content) {
    content->clear();
    if (!path) {
        return "(none): " + std::string(strerror(ENOENT));
    }
    UniqueFd fd(open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat status {};
    if (!fd || fstat(fd.get(), &status) != 0) {
        return failure(path, strerror(errno));
    }
    if (!S_ISREG(status.st_mode)) {
        return failure(path, "not a regular file");
    }
    std::string tooLarge = "larger than " + std::to_string(limit) + " bytes";
    if (static_cast<unsigned long long>(status.st_size) > limit) {
        return failure(path, tooLarge);
    }
    // The file may grow while it is read.
    int error = readAtMost(fd.get(), limit, *content);
    return error == 0 ? std::string() : failure(path, error == EFBIG ? tooLarge : strerror(error));
}
