// Replacing a file by a new version written beside it and renamed over it.
#pragma once

#include <string>
#include <sys/stat.h>
#include <sys/types.h>

#include "foundation/file_handles.h"

/// A new version of the file name in an open directory (AT_FDCWD: the working directory).
/// It is written under a temporary name of its own beside name, made exclusively under an
/// unpredictable name and made again under another when that is taken, so that no name
/// planted there ahead of it can stop it or be written into; only the process can read it
/// until commit() renames it over name. An uncommitted file is removed when the object goes.
///
/// What stands at name is looked at without following a link. A regular file there hands
/// its owner and group on to the new version, where the process may give them, as writing
/// into it would have kept them; a new file is the process's own.
class FileReplacement {
public:
    FileReplacement(int directory, std::string name);
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    /// The new version, open for writing; -1 when it could not be made (error() says why).
    int fd() const { return file_.get(); }
    /// The errno of the step that failed; 0 while none did.
    int error() const { return error_; }
    /// The regular file that stood at name when the object was made; NULL when none did.
    const struct stat* replaced() const { return replacesFile_ ? &replaced_ : nullptr; }

    /// Gives the new version the permission bits of mode (never a set-user-ID, set-group-ID
    /// or sticky bit) and the replaced file's owner and group, flushes it to disk and renames
    /// it over name. 0, or the errno of the step that failed; name then stays as it was.
    int commit(mode_t mode);

private:
    int directory_;
    std::string name_;
    std::string temporary_;
    UniqueFd file_;
    int error_ = 0;
    bool replacesFile_ = false;
    struct stat replaced_ {};
};
