/*
 * Tests, creates and removes directories for the installation. Creating a whole path hands each
 * missing prefix, shortest first, to the single-level function, so a parent exists before its
 * child. Its messages use a thread-local buffer apart from formatError's, so neither kind
 * overwrites the other.
 */
#include "web-preinstall/install_directories.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <ftw.h>
#include <string>

#include "foundation/file_checks.h"
#include "web-preinstall/install_messages.h"

namespace {

thread_local char mkdirMessageBuffer[INSTALL_MESSAGE_SIZE];

char* mkdirFailed(const char* prefix, int error) {
    return formatMessage(mkdirMessageBuffer, "mkdir %s failed (%s)", prefix, errorText(error));
}

/// Creates the prefix when its status cannot be read; NULL or the message.
char* makeMissing(const std::string& prefix, mode_t mode) {
    struct stat status;
    // A prefix that already exists keeps its mode, since httpconf_mkdir, which would set it, is
    // then not called.
    if (stat(prefix.c_str(), &status) == 0 || httpconf_mkdir(prefix.c_str(), mode) == 0) {
        return nullptr;
    }
    return mkdirFailed(prefix.c_str(), errno);
}

}  // namespace

int httpconf_exists(const char* path) {
    return fileExists(path);
}

int httpconf_mkdir(const char* path, mode_t mode) {
    if (!path) {
        return -1;
    }
    struct stat status;
    if (stat(path, &status) != 0 && mkdir(path, mode) != 0) {
        return -1;
    }
    // mkdir's mode is cut by the process mask: 0775 under 022 gives 0755, and this call brings it
    // to 0775.
    fchmodat(AT_FDCWD, path, mode, AT_SYMLINK_NOFOLLOW);
    return 0;
}

char* httpconf_mkdir_p(const char* path, mode_t mode) {
    if (!path || !*path) {
        return mkdirFailed(path ? path : "(null)", ENOENT);
    }
    if (strlen(path) > MKDIR_PATH_MAX) {
        return mkdirFailed(path, ENAMETOOLONG);
    }
    // A leading "/" is never a prefix of its own.
    for (const char* slash = strchr(path + 1, '/'); slash; slash = strchr(slash + 1, '/')) {
        // For "/a/b/c" the loop makes "/a" and "/a/b"; the call after it makes the full path.
        if (char* message = makeMissing(std::string(path, slash), mode)) {
            return message;
        }
    }
    return makeMissing(path, mode);
}

int httpconf_isempty(const char* directory) {
    return dirIsEmpty(directory);
}

int removeItem(const char* path, const struct stat*, int flag, struct FTW*) {
    switch (flag) {
    case FTW_DNR:
    case FTW_NS:
        return -1;
    case FTW_D:
        return 0;
    default:
        return remove(path);
    }
}

int httpconf_rmdir(const char* directory) {
    if (!directory) {
        return -1;
    }
    // FTW_DEPTH reports contents before their directory, which remove() needs because it takes
    // only empty directories.
    return nftw(directory, removeItem, 1, FTW_DEPTH | FTW_PHYS | FTW_MOUNT);
}
