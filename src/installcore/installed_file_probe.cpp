/*
 * Looks a name up from a directory descriptor kept between calls, then compares type and size. The
 * text before the last slash alone decides whether the descriptor is reused, so forget has to be
 * called before a directory may be replaced.
 */
#include "installcore/installed_file_probe.h"

#include <cstring>
#include <string_view>
#include <fcntl.h>
#include <sys/stat.h>

bool InstalledFileProbe::hasSize(const char* path, long size) {
    struct stat status;
    const char* slash = strrchr(path, '/');
    bool found;
    // A bare name or an entry of "/" has no directory part worth keeping open.
    if (!slash || slash == path) {
        found = lstat(path, &status) == 0;
    } else {
        std::string_view directory(path, static_cast<size_t>(slash - path));
        if (!directoryFd_ || directory != directory_) {
            directory_ = directory;
            directoryFd_.reset(open(directory_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        }
        found = directoryFd_ && fstatat(directoryFd_.get(), slash + 1, &status, AT_SYMLINK_NOFOLLOW) == 0;
    }
    return found && (S_ISREG(status.st_mode) || S_ISLNK(status.st_mode)) && status.st_size == size;
}

void InstalledFileProbe::forget() {
    directoryFd_.reset();
    directory_.clear();
}
