// A file member inflated into a temporary file of its directory, on whichever thread has time.
#pragma once

#include "foundation/file_handles.h"
#include "installcore/unzip_archive.h"
#include "installcore/unzip_member_output.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

/// One member on its way: set up by the calling thread, inflated there or
/// by a worker, then put in place by the calling thread.
struct InflatingMember {
    MemberInfo info;
    std::string hookPath;
    std::string relativePath;  // the member's components joined
    std::string name;          // its last component
    std::shared_ptr<const UniqueFd> directory;  // where it goes, shared by the members of one directory
    mode_t permissions = 0;
    std::vector<unsigned char> compressed;  // read out of the archive for a worker, maybe longer than the data

    // Filled by whoever inflates it; read once `done` is set.
    TemporaryEntry entry;
    ReadStatus status = ReadStatus::ok;
    std::string readError;
    int writeError = 0;  // errno of a failed create, write or close
    std::atomic<bool> done{false};

    /// Streams the member out of the archive into its temporary file.
    void inflate(ZipArchive& archive);
    /// Decompresses `compressed` into the temporary file; a set `cancelled` stops it.
    void inflateCompressed(const std::atomic<bool>& cancelled);
    bool crcMatches() const { return entry.crc() == info.crc; }

private:
    /// Creates the temporary file, writes what `read` streams and, when the
    /// CRC-32 matches, closes it with its permissions and time.
    template <typename Read>
    void writeOut(Read read, const std::atomic<bool>* cancelled);
};
