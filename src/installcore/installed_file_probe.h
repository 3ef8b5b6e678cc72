// Whether an installed file is still on disk as it was recorded, checked member after member.
#pragma once

#include "foundation/file_handles.h"

#include <string>

/// Looks paths up as lstat does, from the directory it was asked about last,
/// which it keeps open: the members of an archive come directory by directory,
/// and a name looked up there costs a fraction of the whole path's walk.
class InstalledFileProbe {
public:
    /// True when path is a regular file or a symbolic link (the link itself) of `size` bytes.
    bool hasSize(const char* path, long size);
    /// Closes the directory kept: the next extraction may find another at that path.
    void forget();

private:
    std::string directory_;
    UniqueFd directoryFd_;
};
