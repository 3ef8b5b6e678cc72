/*
 * Opens a file only after its directories and then the file itself pass a check of who can change
 * them. The file is opened relative to the descriptor of the judged directory, not by its full
 * path, so it comes from that same directory.
 */
#include "installcore/trusted_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

#include "foundation/path_names.h"
#include "foundation/reached_directory.h"
#include "foundation/reached_file.h"
#include "installcore/safe_directories.h"

namespace {

std::string reasonFor(int error, const std::string& directory) {
    switch (error) {
    case EPERM:
        return "the directory " + directory + " or one on its way can be changed by other users";
    case EINVAL:
        return "not a regular file";
    case ELOOP:
        return "a symbolic link";
    default:
        return strerror(error);
    }
}

}  // namespace

UniqueFd openTrustedFile(const char* place, const std::string& relativePath, std::string& refusal) {
    refusal.clear();
    std::string path = std::string(place ? place : "") + "/" + relativePath;
    std::string inside = dirName(relativePath.c_str()).data();
    std::string name = baseName(relativePath.c_str()).data();
    // A name without a directory part gives ".", which is passed on as an empty path, meaning
    // place itself.
    UniqueFd directory = openDirectorySafely(place, inside == "." ? "" : inside.c_str(), false);
    struct stat status;
    UniqueFd file = directory ? openRegularFileAt(directory.get(), name, O_RDONLY, status) : UniqueFd();
    // Saved at once, because building the texts below may change errno.
    int error = errno;
    // One write bit is enough to refuse: mode 0644 passes, 0664 does not.
    if (file && (!ownedByRootOrUs(status.st_uid) || (status.st_mode & (S_IWGRP | S_IWOTH)) != 0)) {
        char mode[8];
        snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(status.st_mode & 07777));
        refusal = path + ": other users can write it (owner " + std::to_string(status.st_uid) + ", mode " + mode + ")";
        errno = EPERM;
        return UniqueFd();
    }
    if (!file && error != ENOENT) {
        refusal = path + ": " + reasonFor(error, std::string(place ? place : "") + "/" + inside);
    }
    errno = error;
    return file;
}
