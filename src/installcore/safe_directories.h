// What makes a server root or a component's destination unsafe to install into or remove
// from as root, judged before anything is made, again as its missing directories are made,
// and on a recorded destination as its path leads.
#pragma once

#include "foundation/file_handles.h"
#include "foundation/vr_string.h"

/// The first directory on the way to the server root that someone other than root and
/// the running user could change: the root itself when it exists, then each ancestor up
/// to "/". Such a directory is owned by another user, or writable by its group or by
/// others, unless it is a sticky directory owned by root (as /tmp is). The root must
/// be canonical (its links resolved), so that the directories judged are the ones used.
/// Empty when there is none.
VRString unsafeServerRootDirectory(const char* canonicalRoot);

/// What making the missing directories of a place came to.
struct MadeDirectories {
    int code = 0;     ///< a makeDirectories result
    VRString unsafe;  ///< the directory that stopped it because others could change it
};

/// Makes the missing directories of a canonical path with mode 0755, one below the other
/// through open directories, never through a link. Every directory on the way, "/"
/// included, is judged as it is opened, as unsafeServerRootDirectory judges it: one that
/// another user made or replaced after that check stops the walk before anything is made
/// below it, as does a link that appeared.
MadeDirectories makeDirectoriesSafely(const char* canonicalPath);

/// Opens (O_PATH) the directory at a canonical path by the walk of makeDirectoriesSafely,
/// making its missing directories only with make. None, with errno set, when the walk
/// stops: EPERM where makeDirectoriesSafely names an unsafe directory, ENOTDIR, ENOENT
/// for a missing directory not made, or why one could not be made or opened.
UniqueFd openDirectorySafely(const char* canonicalPath, bool make);

/// How an existing directory is reached.
enum class DirectoryWay {
    safe,     ///< only root and the running user can change where the path leads
    missing,  ///< something on the way is missing, not a directory, or cannot be reached
    unsafe,   ///< a directory or link on the way can be changed by other users
};

/// What judging a directory as its path is written came to.
struct JudgedDirectory {
    DirectoryWay way = DirectoryWay::missing;
    VRString place;  ///< the directory or link that failed; empty when safe
};

/// Walks the path as written (a relative one below the current directory) from "/",
/// one component at a time, and judges every directory it reaches, the last included,
/// as unsafeServerRootDirectory does. A symbolic link on the way is followed only when
/// root or the running user owns it, and then the directories its target leads through
/// are judged too; one of another user's is unsafe.
JudgedDirectory judgeExistingDirectory(const char* path);
