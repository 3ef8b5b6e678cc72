// Making a directory that is another user's from the moment it exists.
#pragma once

#include <sys/types.h>

/// Makes the directory name in the directory at (mode less the file-creation mask) with the
/// calling thread's file-system ids switched to the owner and the group, so that it is theirs
/// as it is made and nothing is given away afterwards, whatever stands at the name by then.
/// The other threads keep their ids. 0, or errno: EPERM when the ids cannot be switched.
int makeDirectoryAs(int at, const char* name, mode_t mode, uid_t owner, gid_t group);
