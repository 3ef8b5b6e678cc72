#include "foundation/owned_directory.h"

#include <cerrno>

#include <sys/fsuid.h>
#include <sys/stat.h>

namespace {

// An id of -1 switches nothing; the answer is the id in force.
uid_t currentFileSystemUser() {
    return static_cast<uid_t>(setfsuid(static_cast<uid_t>(-1)));
}

gid_t currentFileSystemGroup() {
    return static_cast<gid_t>(setfsgid(static_cast<gid_t>(-1)));
}

}  // namespace

int makeDirectoryAs(int at, const char* name, mode_t mode, uid_t owner, gid_t group) {
    // Each answers the id in force before; the ids are the thread's own on Linux.
    gid_t previousGroup = static_cast<gid_t>(setfsgid(group));
    uid_t previousUser = static_cast<uid_t>(setfsuid(owner));
    int error = 0;
    if (currentFileSystemUser() != owner || currentFileSystemGroup() != group) {
        error = EPERM;
    } else if (mkdirat(at, name, mode) != 0) {
        error = errno;
    }
    setfsuid(previousUser);
    setfsgid(previousGroup);
    return error;
}
