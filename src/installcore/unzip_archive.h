// A ZIP archive read through libzip: the description of each member and its data.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>
#include <zip.h>

enum class MemberKind { file, directory, symbolicLink };

struct MemberInfo {
    uint64_t index = 0;
    std::string name;              ///< as stored in the archive
    MemberKind kind = MemberKind::file;
    mode_t permissions = 0;        ///< the 0777 bits from a Unix archive, else 0666 (0777 for directories)
    uint32_t crc = 0;
    uint64_t size = 0;             ///< uncompressed
    uint64_t compressedSize = 0;
    uint16_t method = 0;
    bool encrypted = false;
    struct timespec modified = {};
};

enum class ReadStatus {
    ok,
    badCrc,         ///< the data does not match the member's CRC-32
    badData,        ///< the compressed data is invalid or not of the recorded size
    unexpectedEnd,  ///< the archive ends inside the member's data
    noMemory,
    refused,        ///< the sink asked to stop
};

/// libzip's text for one of its error codes.
std::string libzipText(int code);

/// Takes decompressed bytes; false stops reading.
using MemberSink = std::function<bool(const unsigned char* data, size_t size)>;

class ZipArchive {
public:
    /// Opens the archive: 0, or an exit code (9 missing, 3 unreadable as a
    /// ZIP archive, 4 no memory); error() then says why.
    int open(const std::string& path);

    uint64_t memberCount() const;
    /// Fills info; false when libzip cannot describe the member.
    bool describe(uint64_t index, MemberInfo& info);
    /// Streams the member's uncompressed data, at most its recorded size.
    /// Stored and deflated members are read by libzip, imploded ones
    /// exploded from their raw bytes.
    ReadStatus read(const MemberInfo& info, const MemberSink& sink);
    /// Reads the member's stored bytes as they are, compressed, into the
    /// first info.compressedSize bytes of `bytes`, which only ever grows.
    ReadStatus readCompressed(const MemberInfo& info, std::vector<unsigned char>& bytes);

    const std::string& path() const { return path_; }
    /// libzip's text for the last failure.
    const std::string& error() const { return error_; }

private:
    struct ZipCloser {
        void operator()(zip_t* zip) const { zip_discard(zip); }
    };
    struct FileCloser {
        void operator()(zip_file_t* file) const { zip_fclose(file); }
    };
    using ZipFile = std::unique_ptr<zip_file_t, FileCloser>;

    ReadStatus fail(zip_error_t* error);
    ReadStatus explodeMember(const MemberInfo& info, ZipFile& file, const MemberSink& sink);

    std::string path_;
    std::unique_ptr<zip_t, ZipCloser> zip_;
    std::optional<std::vector<uint16_t>> entryFlags_;  // read when an imploded member needs them
    std::vector<unsigned char> buffer_;
    std::string error_;
};
