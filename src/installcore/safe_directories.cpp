#include "installcore/safe_directories.h"

#include <algorithm>
#include <cerrno>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/file_handles.h"
#include "foundation/make_directories.h"
#include "foundation/path_names.h"

namespace {

constexpr int kDirectoryFlags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

/// Owned by root or the running user, and changed by nobody else.
bool onlyOwnersCanChange(const struct stat& status) {
    if (status.st_uid != 0 && status.st_uid != geteuid()) {
        return false;
    }
    bool openToOthers = (status.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    bool rootsStickyDirectory = S_ISDIR(status.st_mode) && (status.st_mode & S_ISVTX) && status.st_uid == 0;
    return !openToOthers || rootsStickyDirectory;
}

/// How one step of a walk down a path ended.
enum class Step { entered, failed, notDirectory, link };

/// Opens the directory name below the directory at, making it (mode 0755) when it is missing.
Step enterOrMake(int at, const std::string& name, UniqueFd& entered) {
    int fd = openat(at, name.c_str(), kDirectoryFlags);
    if (fd < 0 && errno == ENOENT) {
        if (mkdirat(at, name.c_str(), 0755) != 0 && errno != EEXIST) {
            return Step::failed;
        }
        // Made by this process or, just before, by someone else: judged alike.
        fd = openat(at, name.c_str(), kDirectoryFlags);
    }
    if (fd >= 0) {
        entered.reset(fd);
        return Step::entered;
    }
    struct stat status;
    if (fstatat(at, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
        return Step::failed;
    }
    return S_ISLNK(status.st_mode) ? Step::link : Step::notDirectory;
}

}  // namespace

VRString unsafeServerRootDirectory(const char* canonicalRoot) {
    std::string path = canonicalRoot ? canonicalRoot : "";
    while (!path.empty()) {
        struct stat status;
        // The part that does not exist yet is made by setup itself.
        if (lstat(path.c_str(), &status) == 0 && !onlyOwnersCanChange(status)) {
            return VRString(path.c_str());
        }
        if (path == "/") {
            break;
        }
        path = dirName(path.c_str()).data();
    }
    return VRString();
}

MadeDirectories makeDirectoriesSafely(const char* canonicalPath) {
    MadeDirectories made;
    std::string path = canonicalPath ? canonicalPath : "";
    UniqueFd current(path.empty() || path[0] != '/' ? -1 : open("/", kDirectoryFlags));
    if (!current) {
        made.code = MKDIRS_MKDIR_FAILED;
        return made;
    }
    std::string walked;
    for (size_t start = 0;;) {
        struct stat status;
        if (fstat(current.get(), &status) != 0 || !onlyOwnersCanChange(status)) {
            made.unsafe = walked.empty() ? "/" : walked.c_str();
            return made;
        }
        start = path.find_first_not_of('/', start);
        if (start == std::string::npos) {
            break;
        }
        size_t end = std::min(path.find('/', start), path.size());
        std::string name = path.substr(start, end - start);
        start = end;
        walked += "/" + name;
        UniqueFd next;
        switch (enterOrMake(current.get(), name, next)) {
        case Step::entered:
            current = std::move(next);
            break;
        case Step::link:
            // The judged path had no link here: someone put it there since.
            made.unsafe = walked.c_str();
            return made;
        case Step::notDirectory:
            made.code = MKDIRS_NOT_A_DIRECTORY;
            return made;
        case Step::failed:
            made.code = MKDIRS_MKDIR_FAILED;
            return made;
        }
    }
    made.code = access(path.c_str(), W_OK) == 0 ? MKDIRS_DONE : MKDIRS_NOT_WRITABLE;
    return made;
}
