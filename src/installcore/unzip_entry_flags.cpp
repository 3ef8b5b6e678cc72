/*
 * Reads the members' flags straight from the central directory. The end record, found by scanning
 * the file's tail backwards, tells where the directory lies and how many entries it has; the
 * directory is then loaded whole and walked entry by entry. A failure at any step gives nothing
 * instead of a partial list.
 */
#include "installcore/unzip_entry_flags.h"

#include "foundation/file_handles.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace {

constexpr uint32_t kEndSignature = 0x06054B50;
constexpr uint32_t kEntrySignature = 0x02014B50;
constexpr size_t kEndSize = 22;
constexpr size_t kEntrySize = 46;
constexpr size_t kMaxComment = 0xFFFF;

// Starts from the highest byte, as zip numbers are little-endian: 50 4B 05 06 gives 0x06054B50.
uint64_t little(const unsigned char* p, int bytes) {
    uint64_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) {
        value = (value << 8) | p[i];
    }
    return value;
}

bool readAt(int fd, uint64_t offset, size_t size, std::vector<unsigned char>& bytes) {
    bytes.resize(size);
    size_t done = 0;
    while (done < size) {
        ssize_t n = pread(fd, bytes.data() + done, size - done, static_cast<off_t>(offset + done));
        // A short read goes round again; zero means the file ended before size bytes were read.
        if (n <= 0) {
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

struct DirectoryPlace {
    uint64_t offset = 0;
    uint64_t size = 0;
    uint64_t entries = 0;
};

/// Finds the end record, the last one in the file's final 64 KB. Archives
/// that need ZIP64 records are not read: imploding predates them.
std::optional<DirectoryPlace> findDirectory(int fd, uint64_t fileSize) {
    if (fileSize < kEndSize) {
        return std::nullopt;
    }
    // A comment of up to 65535 bytes may follow the 22-byte record, so in a file of 100000 bytes
    // the search starts at 34443.
    uint64_t tailStart = fileSize > kEndSize + kMaxComment ? fileSize - kEndSize - kMaxComment : 0;
    std::vector<unsigned char> tail;
    if (!readAt(fd, tailStart, static_cast<size_t>(fileSize - tailStart), tail)) {
        return std::nullopt;
    }
    // The first position tried is the last where a whole record fits, and testing before the
    // decrement keeps the unsigned index from wrapping below 0.
    for (size_t at = tail.size() - kEndSize + 1; at-- > 0;) {
        const unsigned char* end = tail.data() + at;
        if (little(end, 4) == kEndSignature) {
            DirectoryPlace place{little(end + 16, 4), little(end + 12, 4), little(end + 10, 2)};
            if (place.offset == 0xFFFFFFFF || place.size == 0xFFFFFFFF || place.entries == 0xFFFF) {
                return std::nullopt;
            }
            return place;
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::vector<uint16_t>> readEntryFlags(const std::string& archivePath) {
    UniqueFd fd(open(archivePath.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat st;
    if (!fd || fstat(fd.get(), &st) != 0) {
        return std::nullopt;
    }
    auto place = findDirectory(fd.get(), static_cast<uint64_t>(st.st_size));
    std::vector<unsigned char> directory;
    // The size is compared with the file's before readAt allocates that much memory.
    if (!place || place->size > static_cast<uint64_t>(st.st_size) ||
        !readAt(fd.get(), place->offset, static_cast<size_t>(place->size), directory)) {
        return std::nullopt;
    }
    std::vector<uint16_t> flags;
    size_t at = 0;
    while (flags.size() < place->entries) {
        // The check at the loop's end keeps at within the directory, so this subtraction cannot
        // wrap.
        if (directory.size() - at < kEntrySize || little(&directory[at], 4) != kEntrySignature) {
            return std::nullopt;
        }
        const unsigned char* entry = &directory[at];
        flags.push_back(static_cast<uint16_t>(little(entry + 8, 2)));
        // Name, extra field and comment follow the fixed part: with an 8-byte name alone, the next
        // entry is 54 bytes on.
        at += kEntrySize + little(entry + 28, 2) + little(entry + 30, 2) + little(entry + 32, 2);
        if (at > directory.size()) {
            return std::nullopt;
        }
    }
    return flags;
}
