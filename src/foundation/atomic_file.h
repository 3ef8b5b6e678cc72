// Replacing a file as a whole: readers see the old or the new content, never a part.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <sys/types.h>

#include "foundation/file_replacement.h"

/// Writes a new version of a file through a FileReplacement at its path; commit()
/// flushes it to disk and renames it over the target. An uncommitted file is removed
/// when the object goes away.
///
/// A regular file at the path (never looked at through a link) hands on its permission
/// bits (setuid, setgid and sticky never) and, where the process may give them, its
/// owner and group; anything else is replaced like a missing file.
class AtomicFile {
public:
    /// mode: permission bits of a new file. ceiling: bits the result never
    /// goes beyond, whatever stood at the path (a private file asks for 0600).
    explicit AtomicFile(const std::string& path, mode_t mode = 0644, mode_t ceiling = 0777);
    /// The same for the file name in an open directory (borrowed; it must outlive this).
    AtomicFile(int directory, const std::string& name, mode_t mode = 0644, mode_t ceiling = 0777);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    /// The stream to write to, or NULL when the temporary file could not be made.
    FILE* stream() const { return stream_; }
    /// 0 when the new content is in place; -1 (errno set) otherwise.
    int commit();

private:
    FileOwnership ownership_;
    std::unique_ptr<FileReplacement> replacement_;
    FILE* stream_ = nullptr;
    int error_ = 0;  ///< why the stream could not be made
};
