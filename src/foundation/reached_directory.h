// Reaching a file's directory where other users may change directories on the
// way: no link of theirs is followed, and the work is done in the directory
// reached, by descriptor, never by path again.
#pragma once

#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <vector>

#include "foundation/file_handles.h"

/// Whether root or the running user owns it: only their links lead a walk on.
bool ownedByRootOrUs(uid_t owner);

/// Whether users other than root and the running user may rename the entries of the
/// directory: its group or others may write it and it has no sticky bit. An ACL entry
/// giving write shows in the group bits as the mask; root's own group counts only when
/// the directory has an ACL (holderHasAcl), as no other user belongs to it.
bool othersMayRenameEntries(const struct stat& holder, bool holderHasAcl);

/// The same for an open directory; true, too, when it cannot be examined.
bool othersMayRenameEntriesAt(int holder);

/// Whether a walk that passes from the directory holder into the directory entered has
/// reached something another user could have moved there: holder's owner is neither root
/// nor the running user, and does not own entered (that user may rename any entry of its
/// own directory, another user's directories included); or others may rename holder's
/// entries and entered is root's or the running user's.
bool unsafeTransition(const struct stat& holder, const struct stat& entered, bool holderHasAcl);

/// The same for two open directories; true, too, when either cannot be examined.
bool unsafeTransitionAt(int holder, int entered);

/// Puts the components of path on top of the pending ones, its first on top.
void pushComponents(const std::string& path, std::vector<std::string>& pending);

/// The directory path leads to, open with O_PATH, reached from "/" (a relative path
/// from the working directory) one component at a time without following a link
/// that another user could have put there: a symbolic link is followed only when
/// root or the running user owns both the link and the directory it stands in, and no
/// other user may rename that directory's entries (othersMayRenameEntries), and
/// no directory is entered that another user could have moved where it stands (an
/// unsafe transition). "." and ".." are taken by their names. None, with errno set:
/// ELOOP for a link not followed (or more than 40 followed), EPERM for an unsafe
/// transition, ENOTDIR, ENOENT...
UniqueFd reachDirectory(const std::string& path);

/// The directory holding the last name of a path, reached as reachDirectory does, and that name.
struct ReachedName {
    UniqueFd directory;
    std::string name;
};

/// Reaches the directory of path's last name; false with errno set as
/// reachDirectory says, EINVAL for a path without a last name ("", "x/", "..").
bool reachName(const std::string& path, ReachedName& reached);

/// The same, where a link at the last name is followed as one on the way is: only
/// when root or the running user put it there. Another user's link stays the
/// last name, which no open of the reached file follows.
bool reachFile(const std::string& path, ReachedName& reached);
