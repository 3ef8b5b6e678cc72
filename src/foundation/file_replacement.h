// Replacing a file as a whole inside a directory already reached: the new
// version is written under a name of its own there and renamed over the file.
#pragma once

#include <string>
#include <sys/stat.h>
#include <sys/types.h>

#include "foundation/file_handles.h"

/// What a file's replacement takes from the file it replaces.
struct FileOwnership {
    bool found = false;  ///< false: there was none, the replacement is the process's with mode 0644
    uid_t owner = 0;
    gid_t group = 0;
    mode_t mode = 0644;  ///< permission bits; set-user-ID, set-group-ID and sticky never
};

/// The ownership of the file of status.
FileOwnership ownershipOf(const struct stat& status);

/// A new version of the file name in an open directory (borrowed; it must outlive this;
/// AT_FDCWD: the working directory). It is written under a temporary name of its own
/// beside name, made exclusively under an unpredictable name and made again under another
/// when that is taken, so that no name planted there ahead of it can stop it or be written
/// into; only the process can read it until commit() renames it over name. Removed from the
/// directory when it goes away uncommitted.
class FileReplacement {
public:
    FileReplacement(int directory, const std::string& name);
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    /// The new version to write, or -1 (errno set) when it could not be made.
    int fd() const { return file_.get(); }
    /// Flushes the new version, gives it the ownership (the owner and group where the
    /// process may give them: root always) and renames it over the name.
    /// 0, or the errno of the step that failed (the old file then stays).
    int commit(const FileOwnership& ownership);

private:
    int directory_;
    std::string name_;
    std::string temporary_;
    UniqueFd file_;
};
