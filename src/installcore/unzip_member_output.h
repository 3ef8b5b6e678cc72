// A member's new entry, written without a name or under a temporary one in its directory, put in place only when complete.
#pragma once

#include "foundation/file_handles.h"

#include <cstdint>
#include <string>
#include <sys/stat.h>

/// A file is created unnamed (O_TMPFILE) where the file system allows it and
/// given its name only when complete; otherwise, and for a link, the entry
/// gets a temporary name, created exclusively and never through a link, and
/// is renamed. An entry not put in place is gone with the object.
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

    /// Gives the file its permission bits and modification time and, when it
    /// has a name, closes it; false with errno set (a failed close counts as
    /// a failed write).
    bool finishFile(mode_t permissions, const struct timespec& modified);

    /// Puts the entry in place as name in its directory, where nothing may
    /// stand; false with errno set.
    bool moveTo(const std::string& name);
    /// The same when nothing stands there; false otherwise, or when the file
    /// system cannot tell.
    bool moveToVacant(const std::string& name);

private:
    bool createUnnamed(int dirFd);
    bool create(int dirFd, const std::string* linkTarget);
    bool renamed(int result);
    /// Links the unnamed file in as name, then closes it.
    bool linkUnnamed(const std::string& name);

    int dirFd_ = -1;
    bool unnamed_ = false;
    int closeError_ = 0;  // an unnamed file that failed to close once linked was unlinked again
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

/// Whether files are created unnamed where the system allows it (the
/// default); tests turn it off to run the path of temporary names.
void setUnnamedFiles(bool allowed);

/// The unlink that clearWay tries first (unlinkat's arguments and result);
/// tests replace it to play a file that is busy. NULL restores unlinkat.
using EntryUnlinker = int (*)(int dirFd, const char* name, int flags);
void setEntryUnlinker(EntryUnlinker unlinker);
