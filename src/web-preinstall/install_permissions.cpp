/*
 * Hands each entry of an nftw walk to chmodConfigItem, whose first non-zero result ends the walk
 * and becomes the result of chmodConfigDir.
 */
#include "web-preinstall/install_permissions.h"

#include <fcntl.h>
#include <ftw.h>

int chmodConfigItem(const char* path, const struct stat* status, int flag) {
    switch (flag) {
    case FTW_F:
        // FTW_F can also stand for a FIFO, socket or device, so the mode is tested before anything
        // is changed.
        return S_ISREG(status->st_mode) ? fchmodat(AT_FDCWD, path, 0600, AT_SYMLINK_NOFOLLOW) : -1;
    case FTW_D:
        return fchmodat(AT_FDCWD, path, 0700, AT_SYMLINK_NOFOLLOW);
    case FTW_SL:
        return 0;
    default:
        // An unreadable directory (FTW_DNR) or an entry that stat failed on (FTW_NS) lands here
        // and stops the walk.
        return -1;
    }
}

int chmodConfigDir(const char* directory) {
    if (!directory) {
        return -1;
    }
    return nftw(
        directory, [](const char* path, const struct stat* status, int flag, struct FTW*) {
            return chmodConfigItem(path, status, flag);
        },
        1, FTW_PHYS);
}
