/*
 * Answers yes-or-no questions about paths by asking the file system anew at each call, with no
 * state kept. The stat-based checks are the base: isServerRoot and hasServerFiles build a path
 * below the directory and pass it to them, while the two emptiness checks share one scan of the
 * entries in holdsOnly. A 0 also covers a NULL path or a failed query, so it does not prove the
 * opposite.
 */
#include "foundation/file_checks.h"

#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/file_handles.h"

namespace {

bool isDirectoryBelow(const char* directory, const char* name) {
    return isDirectory((std::string(directory) + "/" + name).c_str());
}

/// 1 when every entry of the directory is "." or ".." or, when given, the ignored name.
int holdsOnly(const char* directory, const char* ignored) {
    if (!directory) {
        return 0;
    }
    UniqueDir stream(opendir(directory));
    if (!stream.get()) {
        // A directory that cannot be opened counts as not empty.
        return 0;
    }
    while (const struct dirent* entry = readdir(stream.get())) {
        const char* name = entry->d_name;
        bool dotOrDotDot = strcmp(name, ".") == 0 || strcmp(name, "..") == 0;
        if (!dotOrDotDot && !(ignored && strcmp(name, ignored) == 0)) {
            return 0;
        }
    }
    return 1;
}

}  // namespace

int isServerRoot(const char* directory) {
    return directory && fileExists((std::string(directory) + "/" + SERVER_ROOT_MARKER).c_str());
}

int hasServerFiles(const char* directory) {
    if (!directory) {
        return 0;
    }
    for (const char* name : {"admin-serv", "admserv", "setup", "userdb"}) {
        if (isDirectoryBelow(directory, name)) {
            return 1;
        }
    }
    return 0;
}

int isEmptyDirectory(const char* directory) {
    return holdsOnly(directory, "lost+found");
}

int dirIsEmpty(const char* directory) {
    return holdsOnly(directory, nullptr);
}

int isDirectory(const char* path) {
    struct stat status;
    return path && stat(path, &status) == 0 && S_ISDIR(status.st_mode);
}

int isNonDirectory(const char* path) {
    struct stat status;
    // A missing path gives 0 here and in isDirectory alike, so neither is the other's negation.
    return path && stat(path, &status) == 0 && !S_ISDIR(status.st_mode);
}

int fileExists(const char* path) {
    struct stat status;
    return path && stat(path, &status) == 0;
}

int isWritable(const char* path) {
    return path && access(path, W_OK) == 0;
}
