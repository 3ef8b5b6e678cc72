// A member's new entry, written under a temporary name in its directory and put in place only when complete.
#pragma once

#include "foundation/file_handles.h"

#include <cstdint>
#include <string>
#include <sys/stat.h>

/// The temporary entry is created exclusively and never through a link; it
/// is removed when the object goes unless it was moved into place.
class TemporaryEntry {
public:
    TemporaryEntry() = default;
    ~TemporaryEntry();
    TemporaryEntry(const TemporaryEntry&) = delete;
    TemporaryEntry& operator=(const TemporaryEntry&) = delete;

    /// An empty file in the directory; false with errno set.
    bool createFile(int dirFd);
    /// A symbolic link to target in the directory; false with errno set.
    bool createLink(int dirFd, const std::string& target);

    /// Appends to the file, keeping its CRC-32 and size; false with errno set.
    bool write(const unsigned char* data, size_t size);
    uint32_t crc() const { return crc_; }
    uint64_t size() const { return size_; }

    /// Gives the file its permission bits and modification time and closes it;
    /// false with errno set (a failed close counts as a failed write).
    bool finishFile(mode_t permissions, const struct timespec& modified);

    /// Renames the entry to name in its directory; false with errno set.
    bool moveTo(const std::string& name);
    /// Renames the entry to name when nothing stands there; false otherwise,
    /// or when the file system cannot tell.
    bool moveToVacant(const std::string& name);

private:
    bool create(int dirFd, const std::string* linkTarget);
    bool renamed(int result);

    int dirFd_ = -1;
    std::string name_;  // empty when there is nothing to remove
    int signalSlot_ = -1;
    UniqueFd file_;
    uint32_t crc_ = 0;
    uint64_t size_ = 0;
};

/// What stood where a new entry goes.
enum class Clearance {
    clear,    ///< nothing, or it was unlinked
    movedAside,  ///< it could not be unlinked and was renamed to name + ".deleteme"
    blocked,  ///< it could be neither unlinked nor renamed
    directory,  ///< a directory stands there: it is left alone
};

/// Makes room for a new entry at name: unlinks what is there (a link itself,
/// never its target); when that fails, renames it to name + ".deleteme". A
/// directory is never moved aside.
Clearance clearWay(int dirFd, const std::string& name);

/// The unlink that clearWay tries first (unlinkat's arguments and result);
/// tests replace it to play a file that is busy. NULL restores unlinkat.
using EntryUnlinker = int (*)(int dirFd, const char* name, int flags);
void setEntryUnlinker(EntryUnlinker unlinker);
