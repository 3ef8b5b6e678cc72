#include "installcore/safe_directories.h"

#include <cerrno>
#include <climits>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/make_directories.h"
#include "foundation/path_names.h"
#include "foundation/reached_directory.h"

namespace {

constexpr int kDirectoryFlags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

/// Links followed in one walk at most, as the kernel allows (ELOOP).
constexpr int kMostLinks = 40;

/// How the directory open as fd stands by itself: owned by root or the running user, and
/// written by nobody else. On the way to a place, a sticky directory of root's (as /tmp)
/// passes too: there others may add names, but change none of root's.
DirectoryWay judgeOpened(int fd, bool onTheWay) {
    struct stat status;
    if (fd < 0 || fstat(fd, &status) != 0) {
        return DirectoryWay::missing;
    }
    bool openToOthers = (status.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    bool rootsStickyDirectory = (status.st_mode & S_ISVTX) && status.st_uid == 0;
    bool passes = ownedByRootOrUs(status.st_uid) && (!openToOthers || (onTheWay && rootsStickyDirectory));
    return passes ? DirectoryWay::safe : DirectoryWay::unsafe;
}

std::string below(const std::string& directory, const std::string& name) {
    return (directory == "/" ? "" : directory) + "/" + name;
}

/// Opens the directory name below the directory at; with make, makes it (mode 0755) when
/// it is missing. The descriptor, or -1 with errno set.
int openOrMake(int at, const std::string& name, bool make) {
    int fd = openat(at, name.c_str(), kDirectoryFlags);
    if (fd < 0 && errno == ENOENT && make) {
        if (mkdirat(at, name.c_str(), 0755) != 0 && errno != EEXIST) {
            return -1;
        }
        // Made by this process or, just before, by someone else: judged alike.
        fd = openat(at, name.c_str(), kDirectoryFlags);
    }
    return fd;
}

/// A directory the walk has reached, and its path with every link resolved.
struct Reached {
    UniqueFd fd;
    std::string path;
};

/// What a walk came to: the judgement, the place open when it is safe, and why a missing
/// one is missing.
struct Walk {
    JudgedDirectory judged;
    UniqueFd place;
    int error = 0;
};

Walk stopped(DirectoryWay way, const std::string& place, int error = 0) {
    Walk walk;
    walk.judged.way = way;
    walk.judged.place = place.c_str();
    walk.error = error;
    return walk;
}

/// The one walk down a place's path as written, judging every directory it reaches (see
/// judgeExistingDirectory). With make, each missing directory is made as it is reached and
/// then judged as any other; without, the missing part is taken by its names.
Walk walkDown(const char* path, bool make) {
    std::string written = path ? path : "";
    if (written.empty()) {
        return stopped(DirectoryWay::missing, written, ENOENT);
    }
    if (written[0] != '/') {
        VRString current = currentDirectory();
        if (!current.data() || !*current.data()) {
            return stopped(DirectoryWay::missing, written, ENOENT);
        }
        written = std::string(current.data()) + "/" + written;
    }
    std::vector<std::string> pending;
    pushComponents(written, pending);
    std::vector<Reached> reached;
    reached.push_back({UniqueFd(open("/", kDirectoryFlags)), "/"});
    if (DirectoryWay way = judgeOpened(reached.back().fd.get(), true); way != DirectoryWay::safe) {
        return stopped(way, "/", errno);
    }
    std::vector<std::string> missing;
    int missingError = 0;
    int links = 0;
    while (!pending.empty()) {
        std::string name = std::move(pending.back());
        pending.pop_back();
        if (name == ".") {
            continue;
        }
        if (name == "..") {
            if (!missing.empty()) {
                missing.pop_back();
            } else if (reached.size() > 1) {
                reached.pop_back();
            }
            continue;
        }
        if (!missing.empty()) {
            missing.push_back(name);
            continue;
        }
        const Reached& parent = reached.back();
        std::string place = below(parent.path, name);
        UniqueFd next(openOrMake(parent.fd.get(), name, make));
        if (next) {
            if (DirectoryWay way = judgeOpened(next.get(), true); way != DirectoryWay::safe) {
                return stopped(way, place);
            }
            reached.push_back({std::move(next), place});
            continue;
        }
        int error = errno;
        struct stat status;
        if (fstatat(parent.fd.get(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(status.st_mode)) {
            if (make) {
                return stopped(DirectoryWay::missing, place, error);
            }
            missing.push_back(name);
            missingError = error;
            continue;
        }
        if (++links > kMostLinks) {
            return stopped(DirectoryWay::missing, place, ELOOP);
        }
        // A link's own mode says nothing: whoever owns it decides where it leads.
        if (!ownedByRootOrUs(status.st_uid)) {
            return stopped(DirectoryWay::unsafe, place);
        }
        char target[PATH_MAX];
        ssize_t length = readlinkat(parent.fd.get(), name.c_str(), target, sizeof target);
        if (length <= 0 || static_cast<size_t>(length) >= sizeof target) {
            return stopped(DirectoryWay::missing, place, length < 0 ? errno : ENAMETOOLONG);
        }
        if (target[0] == '/') {
            reached.erase(reached.begin() + 1, reached.end());
        }
        pushComponents(std::string(target, length), pending);
    }
    Reached& last = reached.back();
    if (!missing.empty()) {
        Walk walk = stopped(DirectoryWay::missing, below(last.path, missing.front()), missingError);
        std::string resolved = last.path;
        for (const std::string& name : missing) {
            resolved = below(resolved, name);
        }
        walk.judged.resolved = resolved.c_str();
        return walk;
    }
    // The place itself: no directory that others may write, sticky or not.
    if (DirectoryWay way = judgeOpened(last.fd.get(), false); way != DirectoryWay::safe) {
        return stopped(way, last.path);
    }
    Walk walk;
    walk.judged.way = DirectoryWay::safe;
    walk.judged.resolved = last.path.c_str();
    walk.place = std::move(last.fd);
    return walk;
}

}  // namespace

JudgedDirectory judgeExistingDirectory(const char* path) {
    return walkDown(path, false).judged;
}

MadeDirectories makeDirectoriesSafely(const char* path) {
    Walk walk = walkDown(path, true);
    MadeDirectories made;
    switch (walk.judged.way) {
    case DirectoryWay::safe:
        made.code = access(walk.judged.resolved.data(), W_OK) == 0 ? MKDIRS_DONE : MKDIRS_NOT_WRITABLE;
        break;
    case DirectoryWay::unsafe:
        made.unsafe = walk.judged.place;
        break;
    case DirectoryWay::missing:
        made.code = walk.error == ENOTDIR ? MKDIRS_NOT_A_DIRECTORY : MKDIRS_MKDIR_FAILED;
        break;
    }
    return made;
}

UniqueFd openDirectorySafely(const char* place, const char* inside, bool make) {
    Walk walk = walkDown(place, make);
    if (walk.judged.way != DirectoryWay::safe) {
        errno = walk.judged.way == DirectoryWay::unsafe ? EPERM : walk.error != 0 ? walk.error : ENOENT;
        return UniqueFd();
    }
    UniqueFd current = std::move(walk.place);
    std::vector<std::string> names;
    pushComponents(inside ? inside : "", names);
    while (!names.empty()) {
        std::string name = std::move(names.back());
        names.pop_back();
        UniqueFd next(openOrMake(current.get(), name, make));
        if (!next) {
            int error = errno;
            struct stat status;
            bool link = fstatat(current.get(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(status.st_mode);
            errno = link ? EPERM : error;
            return UniqueFd();
        }
        // The last is a place itself, the others are on the way to it.
        if (judgeOpened(next.get(), !names.empty()) != DirectoryWay::safe) {
            errno = EPERM;
            return UniqueFd();
        }
        current = std::move(next);
    }
    return current;
}
