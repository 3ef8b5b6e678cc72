// Giving an entry, or a whole directory tree, to a user without following links.
#pragma once

#include <string>
#include <sys/types.h>

/// The first change that failed in a walk.
struct TreeFailure {
    std::string path;
    int error = 0;
};

/// Records path with the current error number unless a failure is already recorded.
void noteFailure(TreeFailure& failure, const std::string& path);

/// Gives name below the directory parent (named path in failures) to uid and
/// gid; with descend, everything below it first when it is a directory. A
/// directory that another user could have moved there is refused (EPERM). Links
/// are changed themselves, never followed, and a file with a second name is
/// left alone. However deep the tree, the walk keeps a few handles open and
/// its stack does not grow.
void chownEntryAt(int parent, const char* name, const std::string& path, uid_t uid, gid_t gid, bool descend,
                  TreeFailure& failure);
