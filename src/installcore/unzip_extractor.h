// Extraction of every member of an archive into the target directory, with the caller's hooks.
#pragma once

#include "installcore/unzip_archive.h"
#include "installcore/unzip_hook_fields.h"
#include "installcore/unzip_member_inflation.h"
#include "installcore/unzip_member_name.h"
#include "installcore/unzip_report.h"
#include "installcore/unzip_target_tree.h"
#include "installcore/worker_pool.h"

#include <atomic>
#include <deque>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

/// Members are extracted in archive order. A file is written unnamed (or
/// under a temporary name), a link under a temporary name, and either is put
/// in place only once it is complete and its CRC-32 matched; directories
/// get their permissions and times at the end, deepest first, so that their
/// contents can still be written.
///
/// Stored and deflated file members are read out of the archive by this
/// thread and inflated by a pool of workers, a bounded number at once, while
/// this thread walks the tree and calls fileBegin for the next ones;
/// this thread alone puts them in place, calls fileEnd and reports, in member
/// order. Before a directory, a link, a message or a member whose path meets
/// one in flight, every member in flight is put in place first, so the hooks
/// and messages follow each other as in a run on one thread.
class ArchiveExtractor {
public:
    /// targetPath: the extraction directory as the caller named it, the start of every hook path.
    ArchiveExtractor(ZipArchive& archive, TargetTree& tree, const TakenHooks& hooks, UnzipReport& report,
                     const std::string& targetPath);

    void run();

private:
    enum class Outcome { done, failed, unsupported, stop };
    struct DirectoryAttributes {
        std::vector<std::string> components;
        mode_t permissions;
        struct timespec modified;
    };

    Outcome extract(const MemberInfo& info);
    Outcome extractDirectory(const MemberInfo& info, const MemberPath& path, const std::string& hookPath);
    Outcome extractFile(const MemberInfo& info, const MemberPath& path, const std::string& hookPath);
    Outcome extractLink(const MemberInfo& info, const MemberPath& path, const std::string& hookPath);
    /// Enters the directory of the first count components; false after reporting why not.
    bool enterDirectory(const MemberPath& path, size_t count);
    bool skippedByHook(const std::string& hookPath, const MemberInfo& info);
    bool placeEntry(TemporaryEntry& entry, int dirFd, const std::string& name, const std::string& hookPath);
    void memberDone(const std::string& hookPath, const MemberInfo& info);
    Outcome readFailure(ReadStatus status, const std::string& hookPath, uint32_t crc, uint32_t expectedCrc,
                        const std::string& error);
    Outcome writeFailure(const std::string& hookPath, int error);
    void applyDirectoryAttributes();

    /// Inflates the member, on a worker when it is worth it, then puts in place
    /// the members whose turn has come.
    Outcome inflateInTurn(std::unique_ptr<InflatingMember> member);
    bool goesToWorker(const MemberInfo& info) const;
    /// Puts in place, in member order, the members in flight that are done;
    /// waits for more while too many are in flight, or for all with `all`.
    void placeInflated(bool all);
    /// Puts every member in flight in place; false when one stopped the run.
    bool placeAllInFlight();
    Outcome placeInflatedMember(InflatingMember& member);
    bool meetsInFlight(const MemberPath& path) const;
    /// Stops the workers and drops the members in flight, temporary files and all.
    void dropInFlight();

    ZipArchive& archive_;
    TargetTree& tree_;
    const TakenHooks& hooks_;
    UnzipReport& report_;
    std::string targetPath_;
    mode_t creationMask_;
    bool renamed_ = false;
    bool stopped_ = false;
    std::vector<DirectoryAttributes> directories_;

    unsigned workers_;
    size_t mostInFlight_;
    std::deque<std::unique_ptr<InflatingMember>> inFlight_;
    std::unordered_set<std::string> inFlightPaths_;
    uint64_t inFlightBytes_ = 0;
    std::vector<std::vector<unsigned char>> spareBuffers_;  // read buffers of members placed
    std::atomic<bool> cancelled_{false};
    // The directory of the last file member, as its members in flight hold it.
    std::shared_ptr<const UniqueFd> memberDirectory_;
    std::vector<std::string> memberDirectoryPath_;
    WorkerPool pool_;  // last: its workers end before what they use goes
};
