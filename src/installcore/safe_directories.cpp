#include "installcore/safe_directories.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <string>
#include <vector>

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

namespace {

/// Links followed in one walk at most, as the kernel allows (ELOOP).
constexpr int kMostLinks = 40;

/// A directory the walk has reached, and its path with every link resolved.
struct Reached {
    UniqueFd fd;
    std::string path;
};

/// Puts the components of path on top of the pending ones, its first on top.
void pushComponents(const std::string& path, std::vector<std::string>& pending) {
    for (size_t end = path.size(); end > 0;) {
        size_t slash = path.rfind('/', end - 1);
        size_t start = slash == std::string::npos ? 0 : slash + 1;
        if (end > start) {
            pending.push_back(path.substr(start, end - start));
        }
        end = slash == std::string::npos ? 0 : slash;
    }
}

/// How the directory open as fd stands by itself.
DirectoryWay judgeOpened(int fd) {
    struct stat status;
    if (fd < 0 || fstat(fd, &status) != 0) {
        return DirectoryWay::missing;
    }
    return onlyOwnersCanChange(status) ? DirectoryWay::safe : DirectoryWay::unsafe;
}

}  // namespace

JudgedDirectory judgeExistingDirectory(const char* path) {
    std::string written = path ? path : "";
    if (written.empty() || written[0] != '/') {
        VRString current = currentDirectory();
        if (!current.data() || !*current.data()) {
            return {DirectoryWay::missing, VRString(written.c_str())};
        }
        written = std::string(current.data()) + "/" + written;
    }
    std::vector<std::string> pending;
    pushComponents(written, pending);
    std::vector<Reached> reached;
    reached.push_back({UniqueFd(open("/", kDirectoryFlags)), "/"});
    if (DirectoryWay way = judgeOpened(reached.back().fd.get()); way != DirectoryWay::safe) {
        return {way, VRString("/")};
    }
    int links = 0;
    while (!pending.empty()) {
        std::string name = std::move(pending.back());
        pending.pop_back();
        if (name == ".") {
            continue;
        }
        if (name == "..") {
            if (reached.size() > 1) {
                reached.pop_back();
            }
            continue;
        }
        const Reached& parent = reached.back();
        std::string place = (parent.path == "/" ? "" : parent.path) + "/" + name;
        UniqueFd next(openat(parent.fd.get(), name.c_str(), kDirectoryFlags));
        if (next) {
            if (DirectoryWay way = judgeOpened(next.get()); way != DirectoryWay::safe) {
                return {way, VRString(place.c_str())};
            }
            reached.push_back({std::move(next), place});
            continue;
        }
        struct stat status;
        if (fstatat(parent.fd.get(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(status.st_mode) ||
            ++links > kMostLinks) {
            return {DirectoryWay::missing, VRString(place.c_str())};
        }
        // A link's own mode says nothing: whoever owns it decides where it leads.
        if (status.st_uid != 0 && status.st_uid != geteuid()) {
            return {DirectoryWay::unsafe, VRString(place.c_str())};
        }
        char target[PATH_MAX];
        ssize_t length = readlinkat(parent.fd.get(), name.c_str(), target, sizeof target);
        if (length <= 0 || static_cast<size_t>(length) >= sizeof target) {
            return {DirectoryWay::missing, VRString(place.c_str())};
        }
        if (target[0] == '/') {
            reached.erase(reached.begin() + 1, reached.end());
        }
        pushComponents(std::string(target, length), pending);
    }
    return {DirectoryWay::safe, VRString()};
}
