// What makes a server root, a component's destination or a directory on the way to them
// unsafe to install into, remove from or run a program from as root. One walk judges
// them all, as their paths are written, and makes the missing directories of a new place.
#pragma once

#include "foundation/file_handles.h"
#include "foundation/vr_string.h"

/// How a directory is reached.
enum class DirectoryWay {
    safe,     ///< only root and the running user can change where the path leads
    missing,  ///< something on the way is missing, not a directory, or cannot be reached
    unsafe,   ///< a directory or link on the way, or the directory itself, can be changed by other users
};

/// What judging a directory as its path is written came to.
struct JudgedDirectory {
    DirectoryWay way = DirectoryWay::missing;
    VRString place;     ///< the directory or link that failed (missing: the first missing one); empty when safe
    VRString resolved;  ///< the absolute path with its links resolved; a missing part as written
};

/// Walks the path as written (a relative one below the current directory) from "/",
/// one component at a time, and judges every directory it reaches. One on the way passes
/// when root or the running user owns it and neither its group nor others may write it,
/// unless it is a sticky directory of root's (as /tmp); the directory itself passes only
/// when nobody else may write it at all. A symbolic link is followed only when root or the
/// running user owns it, and then the directories its target leads through are judged
/// too; one of another user's is unsafe. A missing part is taken as written, "." and ".."
/// by their names, and ends in missing once the existing part passed.
JudgedDirectory judgeExistingDirectory(const char* path);

/// What making the missing directories of a place came to.
struct MadeDirectories {
    int code = 0;     ///< a makeDirectories result
    VRString unsafe;  ///< the directory or link that stopped it because others could change it
};

/// Makes the missing directories of a place with mode 0755 on the walk of
/// judgeExistingDirectory, one below the other through open directories: each is judged as
/// it is reached or made, so that one another user made or replaced since the place was
/// judged stops the walk before anything is made below it.
MadeDirectories makeDirectoriesSafely(const char* path);

/// Opens (O_PATH) a directory below a place: the place reached on the walk of
/// makeDirectoriesSafely, then the names of inside one below the other, each judged as a
/// directory on the way and the last as a place itself, no link among them followed
/// (below a place, as extraction goes).
/// With make, the missing directories are made on the way. None, with errno set, when
/// the walk stops: EPERM for a directory others could change or a link not followed,
/// ENOTDIR, ENOENT for a missing directory not made, or why one could not be made or opened.
UniqueFd openDirectorySafely(const char* place, const char* inside, bool make);
