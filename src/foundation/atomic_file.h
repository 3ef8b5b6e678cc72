// Replacing a file as a whole: readers see the old or the new content, never a part.
#pragma once

#include <cstdio>
#include <string>
#include <sys/types.h>

/// Writes a new version of a file under a temporary name in the same
/// directory; commit() flushes it to disk and renames it over the target.
/// An uncommitted file is removed when the object goes away.
class AtomicFile {
public:
    /// mode: permission bits of a new file; an existing target keeps its own.
    explicit AtomicFile(const std::string& path, mode_t mode = 0644);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    /// The stream to write to, or NULL when the temporary file could not be made.
    FILE* stream() const { return stream_; }
    /// 0 when the new content is in place; -1 (errno set) otherwise.
    int commit();

private:
    std::string path_;
    std::string tempPath_;
    FILE* stream_ = nullptr;
};
