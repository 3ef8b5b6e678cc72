// The extraction directory, entered one component at a time without following symbolic links.
#pragma once

#include "foundation/file_handles.h"

#include <string>
#include <vector>

/// Directories below the target are opened with openat and O_NOFOLLOW, one
/// component at a time, so nothing is ever created through a symbolic link,
/// whoever planted it, nor in a directory that another user could have moved
/// into its own (unsafeTransition). The target directory itself is the
/// caller's choice and may be reached through links.
class TargetTree {
public:
    /// What a walk makes when a directory is missing.
    enum class Making {
        directories,  ///< the missing directories, the target's own included
        nothing,      ///< a missing directory fails the walk
    };
    enum class Status {
        ok,
        throughLink,   ///< a component is a symbolic link
        movable,       ///< a component lies in another user's directory, where that user could have moved it
        notDirectory,  ///< a component exists and is not a directory
        failed,        ///< a system call failed; error() holds errno
    };

    explicit TargetTree(Making making = Making::directories) : making_(making) {}

    /// Opens the target directory, creating it and its parents when missing
    /// unless nothing is to be made. Returns 0 or errno.
    int open(const std::string& path);

    /// Enters the directory made of the first `count` components, creating
    /// missing directories (mode 0777 less the file-creation mask) unless
    /// nothing is to be made; one made in another user's directory is that
    /// user's from the start, in that directory's group. On success
    /// directoryFd() is that directory until the next call; otherwise
    /// failedPath() names the component that stopped the walk. The directory
    /// entered last is kept for the next walk: it is the parent of whatever
    /// the caller replaces, so it stays valid.
    Status enter(const std::vector<std::string>& components, size_t count);

    int directoryFd() const { return current_ ? current_.get() : root_.get(); }
    const std::string& failedPath() const { return failedPath_; }
    int error() const { return error_; }

private:
    void forget();
    Status fail(Status status, const std::vector<std::string>& components, size_t count, int error);

    Making making_;
    UniqueFd root_;
    UniqueFd current_;                      // the directory entered last
    std::vector<std::string> currentPath_;  // its components
    std::string failedPath_;
    int error_ = 0;
};
