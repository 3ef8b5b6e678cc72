#include "foundation/disk_space.h"

#include <sys/statvfs.h>

long long freeDiskKB(const char* path) {
    struct statvfs status;
    if (!path || statvfs(path, &status) != 0) {
        return -1;
    }
    unsigned long long blockSize = status.f_frsize ? status.f_frsize : status.f_bsize;
    unsigned long long blocks = status.f_bavail;
    // Split so that the product cannot overflow before the division.
    return static_cast<long long>((blocks / 1024) * blockSize + (blocks % 1024) * blockSize / 1024);
}
