/*
 * Builds, inspects and removes a chain of nested "d" directories one descriptor at a time, so no
 * path handed to the kernel grows with the depth. The walks step down through openBelow and keep
 * the current level in a UniqueFd, which a failed open leaves empty and so ends the loop. Removal
 * first walks down, then climbs by "..", since a directory must be empty before it can go.
 */
#include "support/deep_tree.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "foundation/file_handles.h"

namespace testsupport {

namespace {

UniqueFd openBelow(const UniqueFd& level, int flags) {
    return UniqueFd(openat(level.get(), "d", flags | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

}  // namespace

bool makeDeepTree(const std::string& top, int levels, const std::string& outside) {
    UniqueFd level(open(top.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    for (int i = 0; i < levels && level; ++i) {
        UniqueFd file(openat(level.get(), "f", O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
        if (!file || mkdirat(level.get(), "d", 0755) != 0) {
            return false;
        }
        level = openBelow(level, O_PATH);
    }
    return level && symlinkat((outside + "/file").c_str(), level.get(), "fileLink") == 0 &&
           symlinkat(outside.c_str(), level.get(), "dirLink") == 0;
}

std::string notOwnedBy(const std::string& top, int levels, uid_t uid) {
    std::string first;
    int count = 0;
    UniqueFd level(open(top.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    // top itself is level 0, hence <=: with levels = 2 this checks top, d and d/d.
    for (int i = 0; i <= levels && level; ++i) {
        for (const char* name : {"", "f", "fileLink", "dirLink"}) {
            struct stat status;
            int flags = *name ? AT_SYMLINK_NOFOLLOW : AT_EMPTY_PATH;
            // A name missing at this level fails fstatat and is not counted. count++ runs last,
            // for foreign entries only, so first is set once, as "2/f" or, for the directory
            // itself, "2/".
            if (fstatat(level.get(), name, &status, flags) == 0 && status.st_uid != uid && count++ == 0) {
                first = std::to_string(i) + "/" + name;
            }
        }
        level = openBelow(level, O_PATH);
    }
    return count == 0 ? "" : std::to_string(count) + ", first " + first;
}

void removeDeepTree(const std::string& top) {
    UniqueFd level(open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    int depth = 0;
    for (UniqueFd below; level && (below = openBelow(level, O_RDONLY)); ++depth) {
        level = std::move(below);
    }
    for (; level && depth > 0; --depth) {
        for (const char* name : {"f", "fileLink", "dirLink"}) {
            unlinkat(level.get(), name, 0);
        }
        // The parent is opened while this directory still exists; ".." can no longer be looked up
        // from a removed one.
        UniqueFd parent(openat(level.get(), "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!parent || unlinkat(parent.get(), "d", AT_REMOVEDIR) != 0) {
            return;
        }
        level = std::move(parent);
    }
}

}  // namespace testsupport
