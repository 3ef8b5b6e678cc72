#include "setup/server_root_safety.h"

#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/path_names.h"

namespace {

/// Owned by root or the running user, and changed by nobody else.
bool onlyOwnersCanChange(const struct stat& status) {
    if (status.st_uid != 0 && status.st_uid != geteuid()) {
        return false;
    }
    bool openToOthers = (status.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    bool rootsStickyDirectory = S_ISDIR(status.st_mode) && (status.st_mode & S_ISVTX) && status.st_uid == 0;
    return !openToOthers || rootsStickyDirectory;
}

}  // namespace

int hasControlCharacter(const char* text) {
    for (const char* at = text; at && *at; ++at) {
        auto byte = static_cast<unsigned char>(*at);
        if (byte < 0x20 || byte == 0x7f) {
            return 1;
        }
    }
    return 0;
}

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
