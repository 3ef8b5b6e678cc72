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

/// How one step of a walk down a path, or the walk, ended.
enum class Step { entered, failed, notDirectory, link, unsafe };

/// Opens the directory name below the directory at; with make, makes it (mode 0755) when
/// it is missing. failed leaves errno set.
Step enterOrMake(int at, const std::string& name, bool make, UniqueFd& entered) {
    int fd = openat(at, name.c_str(), kDirectoryFlags);
    if (fd < 0 && errno == ENOENT && make) {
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
    int error = errno;
    struct stat status;
    if (fstatat(at, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
        errno = error;
        return Step::failed;
    }
    return S_ISLNK(status.st_mode) ? Step::link : Step::notDirectory;
}

/// Walks down a canonical path from "/", judging every directory as it is opened; with
/// make, the missing ones are made. entered leaves the last directory in reached; link and
/// unsafe leave the place that stopped the walk in unsafe.
Step walkDown(const std::string& path, bool make, UniqueFd& reached, std::string& unsafe) {
    UniqueFd current(path.empty() || path[0] != '/' ? -1 : open("/", kDirectoryFlags));
    if (!current) {
        errno = ENOENT;
        return Step::failed;
    }
    std::string walked;
    for (size_t start = 0;;) {
        struct stat status;
        if (fstat(current.get(), &status) != 0 || !onlyOwnersCanChange(status)) {
            unsafe = walked.empty() ? "/" : walked;
            return Step::unsafe;
        }
        start = path.find_first_not_of('/', start);
        if (start == std::string::npos) {
            reached = std::move(current);
            return Step::entered;
        }
        size_t end = std::min(path.find('/', start), path.size());
        std::string name = path.substr(start, end - start);
        start = end;
        walked += "/" + name;
        UniqueFd next;
        Step step = enterOrMake(current.get(), name, make, next);
        if (step != Step::entered) {
            // A link: the judged path had none here, someone put it there since.
            unsafe = walked;
            return step;
        }
        current = std::move(next);
    }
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
    UniqueFd reached;
    std::string unsafe;
    switch (walkDown(path, true, reached, unsafe)) {
    case Step::entered:
        made.code = access(path.c_str(), W_OK) == 0 ? MKDIRS_DONE : MKDIRS_NOT_WRITABLE;
        break;
    case Step::link:
    case Step::unsafe:
        made.unsafe = unsafe.c_str();
        break;
    case Step::notDirectory:
        made.code = MKDIRS_NOT_A_DIRECTORY;
        break;
    case Step::failed:
        made.code = MKDIRS_MKDIR_FAILED;
        break;
    }
    return made;
}

UniqueFd openDirectorySafely(const char* canonicalPath, bool make) {
    UniqueFd reached;
    std::string unsafe;
    switch (walkDown(canonicalPath ? canonicalPath : "", make, reached, unsafe)) {
    case Step::entered:
        return reached;
    case Step::link:
    case Step::unsafe:
        errno = EPERM;
        break;
    case Step::notDirectory:
        errno = ENOTDIR;
        break;
    case Step::failed:
        break;
    }
    return UniqueFd();
}
