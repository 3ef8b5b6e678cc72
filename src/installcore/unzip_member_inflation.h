// A file member inflated into a temporary file of its directory, on whichever thread has time.
#pragma once

#include "foundation/file_handles.h"
#include "installcore/unzip_archive.h"
#include "installcore/unzip_member_output.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

/// One member on its way: set up by the calling thread, inflated by a
/// worker, then put in place by the calling thread.
struct InflatingMember {
    MemberInfo info;
    std::string hookPath;
    std::string relativePath;  // the member's components joined
    std::string name;          // its last component
    UniqueFd directory;        // where it goes
    mode_t permissions = 0;

    // Filled by the worker; read once `done` is set.
    TemporaryEntry entry;
    ReadStatus status = ReadStatus::ok;
    std::string readError;
    int writeError = 0;  // errno of a failed create, write or close
    std::atomic<bool> done{false};

    /// Creates the temporary file, streams the member into it and, when its
    /// CRC-32 matches, closes it with its permissions and time. A set `cancelled`
    /// stops the stream.
    void inflate(ZipArchive& archive, const std::atomic<bool>& cancelled);
    bool crcMatches() const { return entry.crc() == info.crc; }
};

/// One archive handle per worker (libzip handles are not shared between
/// threads), opened on the worker's first member; worker 0 alone uses the caller's.
class WorkerArchives {
public:
    WorkerArchives(ZipArchive& callers, unsigned workers);
    /// The worker's handle; NULL when it cannot be opened, with error saying why.
    ZipArchive* forWorker(unsigned worker, std::string& error);

private:
    ZipArchive& callers_;
    std::vector<std::unique_ptr<ZipArchive>> own_;
    bool shared_;
};
