/*
 * Walks the members in index order and makes each a directory, a file or a link under the target.
 * Files pass through the queue inFlight_: their data is inflated on this thread or a worker, and
 * they leave from the front only, where placeInflatedMember checks the result and gives the file
 * its name. Since a file's result is thus known late, code that reports on a later member empties
 * the queue first with placeAllInFlight. A failure that ends the run while placing sets stopped_,
 * after which the rest of the queue is dropped. Directory attributes wait in directories_ until
 * the end.
 */
#include "installcore/unzip_extractor.h"

#include "foundation/reached_directory.h"
#include "installcore/unzip_member_output.h"
#include "installcore/unzip_signal_hooks.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <zlib.h>

namespace {

/// Why nothing is written in the directory at where: another user could have moved it there.
std::string movedThereRefusal(const std::string& where) {
    return "refusing to write in " + where +
           ": it lies in another user's directory, where that user could have moved it; give it to that user, or "
           "remove it";
}

// Pads to eight digits, so 0x1A reads 0000001a; the ninth byte holds the terminator.
std::string hex(uint32_t value) {
    char text[9];
    snprintf(text, sizeof text, "%08x", value);
    return text;
}

// Hook paths add their own slash, so "/out//" becomes "/out"; a lone "/" is kept.
std::string trimmedTarget(const std::string& path) {
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/') {
        trimmed.pop_back();
    }
    return trimmed;
}

// The mask can be read only by setting it, which leaves it at 0 for a moment for the whole
// process. The constructor therefore needs this done before pool_ starts its threads.
mode_t currentCreationMask() {
    mode_t mask = umask(0);
    umask(mask);
    return mask;
}

// Members in flight per worker, and their compressed bytes held in memory at
// most; a member larger than a share of that is inflated by the calling thread.
constexpr size_t kInFlightPerWorker = 8;
// Each member in flight holds its unnamed file open until it is placed.
constexpr size_t kMostInFlight = 256;
// The limit is tested after a member has been read, so the total can pass it by one member of at
// most kLargestForWorker bytes.
constexpr uint64_t kInFlightBytes = 64 << 20;
constexpr uint64_t kLargestForWorker = 8 << 20;
// Read buffers up to this size are kept for the next members.
constexpr size_t kLargestSpareBuffer = 256 << 10;

// These errors end the run through writeFailure, whereas other write errors cost only the member
// concerned.
bool isDiskFull(int error) {
    return error == ENOSPC || error == EDQUOT || error == EFBIG;
}

}  // namespace

// The fields are initialised in the order the class declares them, so workers_ must stay ahead of
// mostInFlight_ and pool_, which use it. Four workers allow 32 members in flight; from 32 workers
// on the limit is 256. The archive, tree, hooks and report are held by reference and must outlive
// the extractor.
ArchiveExtractor::ArchiveExtractor(ZipArchive& archive, TargetTree& tree, const TakenHooks& hooks,
                                   UnzipReport& report, const std::string& targetPath)
    : archive_(archive),
      tree_(tree),
      hooks_(hooks),
      report_(report),
      targetPath_(trimmedTarget(targetPath)),
      creationMask_(currentCreationMask()),
      workers_(workerCountFor(archive.memberCount())),
      mostInFlight_(std::min(kInFlightPerWorker * workers_, kMostInFlight)),
      pool_(workers_) {}

void ArchiveExtractor::run() {
    uint64_t count = archive_.memberCount();
    uint64_t unsupported = 0;
    for (uint64_t index = 0; index < count && !stopped_; ++index) {
        // When an interrupt is held, the files already begun are put in place before it is
        // delivered.
        if (interruptHeld() && !placeAllInFlight()) {
            break;
        }
        deliverHeldInterrupt();
        MemberInfo info;
        // An unreadable entry costs only itself. Its message waits until earlier members have had
        // theirs, and is dropped if placing them stops the run, which the loop's condition then
        // notices.
        if (!archive_.describe(index, info)) {
            if (placeAllInFlight()) {
                report_.fail(kUnzipMemberError,
                             "cannot read member " + std::to_string(index) + ": " + archive_.error());
            }
            continue;
        }
        Outcome outcome = extract(info);
        if (outcome == Outcome::stop) {
            break;
        }
        if (outcome == Outcome::unsupported) {
            ++unsupported;
        }
    }
    // An Outcome::stop from a link, or from a directory descriptor that could not be duplicated,
    // can leave stopped_ false; the queue was emptied before either, so placeAllInFlight then
    // finds nothing to do.
    if (stopped_) {
        dropInFlight();
    } else {
        placeAllInFlight();
    }
    // Raised only when every member was unsupported: three out of four do not count, nor does an
    // empty archive.
    if (count > 0 && unsupported == count) {
        report_.raise(kUnzipNothingExtractable);
    }
    applyDirectoryAttributes();
}

ArchiveExtractor::Outcome ArchiveExtractor::extract(const MemberInfo& info) {
    MemberPath path = checkMemberName(info.name);
    // Only a member that will itself join the queue may go ahead while others are in flight.
    // Anything else reports or changes the tree at once, which would overtake the results still
    // waiting.
    bool plainFile = path.verdict == MemberPath::Verdict::ok && info.kind == MemberKind::file && !info.encrypted &&
                     (info.method == ZIP_CM_STORE || info.method == ZIP_CM_DEFLATE || info.method == ZIP_CM_IMPLODE);
    if ((!plainFile || meetsInFlight(path)) && !placeAllInFlight()) {
        return Outcome::stop;
    }
    switch (path.verdict) {
    case MemberPath::Verdict::empty:
        // A directory without a name leaves nothing to create and counts as done, while a file
        // without one is an error.
        if (info.kind == MemberKind::directory) {
            return Outcome::done;
        }
        report_.fail(kUnzipMemberError, "refusing \"" + info.name + "\": a file member needs a name");
        return Outcome::failed;
    case MemberPath::Verdict::absolute:
    case MemberPath::Verdict::climbsOut:
        report_.fail(kUnzipMemberError, "refusing " + info.name + ": its path leaves the target directory");
        return Outcome::failed;
    case MemberPath::Verdict::ok:
        break;
    }
    std::string hookPath = targetPath_ + "/" + joinComponents(path.components, path.components.size());
    if (info.kind == MemberKind::directory) {
        return extractDirectory(info, path, hookPath + "/");
    }
    if (info.encrypted) {
        report_.fail(kUnzipMemberError, "skipping " + hookPath + ": encrypted members are not extracted");
        return Outcome::unsupported;
    }
    if (info.method != ZIP_CM_STORE && info.method != ZIP_CM_DEFLATE && info.method != ZIP_CM_IMPLODE) {
        report_.fail(kUnzipMemberError,
                     "skipping " + hookPath + ": unsupported compression method " + std::to_string(info.method));
        return Outcome::unsupported;
    }
    return info.kind == MemberKind::symbolicLink ? extractLink(info, path, hookPath)
                                                 : extractFile(info, path, hookPath);
}

ArchiveExtractor::Outcome ArchiveExtractor::extractDirectory(const MemberInfo& info, const MemberPath& path,
                                                             const std::string& hookPath) {
    // All components are entered here, the directory itself included; files and links enter one
    // fewer, their parent.
    if (!enterDirectory(path, path.components.size())) {
        return Outcome::failed;
    }
    // Called for a directory that existed already too; the answer does not matter.
    if (hooks_.fileBegin) {
        hooks_.fileBegin(hookPath.c_str(), hooks_.userData, 0, 0);
    }
    // Only noted here, for applyDirectoryAttributes. The creation mask is taken off by hand
    // because fchmod does not apply it: 0777 under a mask of 022 becomes 0755.
    directories_.push_back({path.components, info.permissions & ~creationMask_, info.modified});
    return Outcome::done;
}

ArchiveExtractor::Outcome ArchiveExtractor::extractFile(const MemberInfo& info, const MemberPath& path,
                                                        const std::string& hookPath) {
    if (!enterDirectory(path, path.components.size() - 1)) {
        return Outcome::failed;
    }
    // The hook is asked before any data is read, so a skipped member costs no reading or
    // inflating.
    if (skippedByHook(hookPath, info)) {
        return Outcome::done;
    }
    auto member = std::make_unique<InflatingMember>();
    std::vector<std::string> directory(path.components.begin(), path.components.end() - 1);
    // The tree moves on while members are in flight, so they hold a duplicate of its descriptor.
    // Files that follow each other in one directory share it, and it closes when the last holder
    // lets go.
    if (!memberDirectory_ || directory != memberDirectoryPath_) {
        auto fd = std::make_shared<UniqueFd>(fcntl(tree_.directoryFd(), F_DUPFD_CLOEXEC, 0));
        if (!*fd) {
            // Saved first, since placing the members in flight makes calls that may change errno.
            int error = errno;
            return placeAllInFlight() ? writeFailure(hookPath, error) : Outcome::stop;
        }
        memberDirectory_ = std::move(fd);
        memberDirectoryPath_ = std::move(directory);
    }
    member->directory = memberDirectory_;
    member->info = info;
    member->hookPath = hookPath;
    member->relativePath = joinComponents(path.components, path.components.size());
    member->name = path.components.back();
    member->permissions = info.permissions & ~creationMask_;
    return inflateInTurn(std::move(member));
}

ArchiveExtractor::Outcome ArchiveExtractor::inflateInTurn(std::unique_ptr<InflatingMember> member) {
    // The plain pointer stays valid after the move into the queue, because the member itself does
    // not move; it remains there until it is done and its turn has come.
    InflatingMember* job = member.get();
    inFlightPaths_.insert(job->relativePath);
    inFlight_.push_back(std::move(member));
    if (!goesToWorker(job->info)) {
        job->inflate(archive_);
    } else {
        // Counted even if the read then fails, because placeInflated subtracts by the same
        // goesToWorker test and the two must balance.
        inFlightBytes_ += job->info.compressedSize;
        if (!spareBuffers_.empty()) {
            job->compressed = std::move(spareBuffers_.back());
            spareBuffers_.pop_back();
        }
        job->status = archive_.readCompressed(job->info, job->compressed);
        if (job->status == ReadStatus::ok) {
            pool_.submit([this, job](unsigned) { job->inflateCompressed(cancelled_); });
        } else {
            // A failed read still takes its place in the queue, so that its message comes in
            // member order. The text is copied now because archive_ goes on to serve other
            // members, and done is set last, when the result is complete.
            job->readError = archive_.error();
            job->done = true;
        }
    }
    placeInflated(false);
    return stopped_ ? Outcome::stop : Outcome::done;
}

// Looks only at the front, so a finished member waits behind an unfinished one. With a limit of
// 32, a 33rd member forces a wait for the front; once that is placed, further members are placed
// while they are done, and the first unfinished one ends the loop. The byte limit works the same
// way.
void ArchiveExtractor::placeInflated(bool all) {
    while (!inFlight_.empty() && !stopped_) {
        InflatingMember& front = *inFlight_.front();
        bool mustWait = all || inFlight_.size() > mostInFlight_ || inFlightBytes_ > kInFlightBytes;
        if (!front.done) {
            if (!mustWait) {
                return;
            }
            pool_.waitUntil([&front] { return front.done.load(); });
        }
        // The member that stopped the run still leaves the queue below; those behind it are left
        // for dropInFlight.
        if (placeInflatedMember(front) == Outcome::stop) {
            stopped_ = true;
        }
        if (goesToWorker(front.info)) {
            inFlightBytes_ -= front.info.compressedSize;
            // Larger buffers are freed with their member, so that a few big ones do not hold
            // memory for the rest of the run.
            if (front.compressed.capacity() <= kLargestSpareBuffer) {
                spareBuffers_.push_back(std::move(front.compressed));
            }
        }
        inFlightPaths_.erase(front.relativePath);
        inFlight_.pop_front();
    }
}

bool ArchiveExtractor::placeAllInFlight() {
    placeInflated(true);
    return !stopped_;
}

ArchiveExtractor::Outcome ArchiveExtractor::placeInflatedMember(InflatingMember& member) {
    // Tested first because a failed write also cuts the reading short, and would otherwise be
    // reported as bad compressed data.
    if (member.writeError != 0 || member.status == ReadStatus::refused) {
        return writeFailure(member.hookPath, member.writeError);
    }
    if (member.status != ReadStatus::ok || !member.crcMatches()) {
        return readFailure(member.status, member.hookPath, member.entry.crc(), member.info.crc, member.readError);
    }
    // A member that cannot be put in place gets no fileEnd call, since memberDone comes only after
    // success.
    if (!placeEntry(member.entry, member.directory->get(), member.name, member.hookPath)) {
        return Outcome::failed;
    }
    memberDone(member.hookPath, member.info);
    return Outcome::done;
}

// With a pool of one, this thread does all the work itself. The answer must stay the same for a
// member from queueing to placing, as the byte count relies on it.
bool ArchiveExtractor::goesToWorker(const MemberInfo& info) const {
    return pool_.size() > 1 && (info.method == ZIP_CM_STORE || info.method == ZIP_CM_DEFLATE) &&
           info.compressedSize <= kLargestForWorker;
}

// Tests every leading part of the path: for a/b/c these are a, a/b and a/b/c. This finds an
// earlier file of the same name as well as one that stands where this member needs a directory.
bool ArchiveExtractor::meetsInFlight(const MemberPath& path) const {
    for (size_t count = 1; count <= path.components.size() && !inFlightPaths_.empty(); ++count) {
        if (inFlightPaths_.count(joinComponents(path.components, count))) {
            return true;
        }
    }
    return false;
}

void ArchiveExtractor::dropInFlight() {
    // Set before waiting, so that running jobs can see it. Each job still has to finish before the
    // queue is cleared, because it works on a member the queue owns.
    cancelled_ = true;
    for (const auto& member : inFlight_) {
        pool_.waitUntil([&member] { return member->done.load(); });
    }
    inFlight_.clear();
    inFlightPaths_.clear();
    inFlightBytes_ = 0;
}

ArchiveExtractor::Outcome ArchiveExtractor::extractLink(const MemberInfo& info, const MemberPath& path,
                                                        const std::string& hookPath) {
    // Checked before reading, as the target is gathered whole in memory. Where PATH_MAX is 4096,
    // the longest target accepted has 4095 bytes.
    if (info.size >= PATH_MAX) {
        report_.fail(kUnzipMemberError, "refusing " + hookPath + ": the link's target is too long");
        return Outcome::failed;
    }
    std::string target;
    ReadStatus status = archive_.read(info, [&](const unsigned char* data, size_t size) {
        target.append(reinterpret_cast<const char*>(data), size);
        return true;
    });
    uint32_t crc = static_cast<uint32_t>(crc32_z(0, reinterpret_cast<const unsigned char*>(target.data()), target.size()));
    if (status != ReadStatus::ok || crc != info.crc) {
        return readFailure(status, hookPath, crc, info.crc, archive_.error());
    }
    // The second argument is the number of directories above the link: 2 for a/b/link.
    if (!linkStaysInside(target, path.components.size() - 1)) {
        report_.fail(kUnzipMemberError, "refusing " + hookPath + " -> " + target + ": the link leaves the target directory");
        return Outcome::failed;
    }
    if (!enterDirectory(path, path.components.size() - 1)) {
        return Outcome::failed;
    }
    if (skippedByHook(hookPath, info)) {
        return Outcome::done;
    }
    TemporaryEntry entry;
    if (!entry.createLink(tree_.directoryFd(), target)) {
        return writeFailure(hookPath, errno);
    }
    const std::string& name = path.components.back();
    if (!placeEntry(entry, tree_.directoryFd(), name, hookPath)) {
        return Outcome::failed;
    }
    // The access time is left alone, and AT_SYMLINK_NOFOLLOW sets the time of the link and not of
    // what it points to. The link is already in place, so a failure only warns.
    struct timespec times[2] = {{0, UTIME_OMIT}, info.modified};
    if (utimensat(tree_.directoryFd(), name.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0) {
        report_.warn("cannot set the time of " + hookPath + ": " + strerror(errno));
    }
    memberDone(hookPath, info);
    return Outcome::done;
}

bool ArchiveExtractor::enterDirectory(const MemberPath& path, size_t count) {
    TargetTree::Status status = tree_.enter(path.components, count);
    // Earlier members get their messages first; if placing them stops the run, this failure goes
    // unreported. Placing uses the members' own descriptors and not tree_, so the failure details
    // read below still belong to this call.
    if (status != TargetTree::Status::ok && !placeAllInFlight()) {
        return false;
    }
    std::string where = targetPath_ + "/" + tree_.failedPath();
    switch (status) {
    case TargetTree::Status::ok:
        return true;
    case TargetTree::Status::throughLink:
        report_.fail(kUnzipMemberError, "refusing to write through the symbolic link " + where);
        break;
    case TargetTree::Status::movable:
        report_.fail(kUnzipMemberError, movedThereRefusal(where));
        break;
    case TargetTree::Status::notDirectory:
        report_.fail(kUnzipMemberError, "cannot create " + where + ": a file of that name exists");
        break;
    case TargetTree::Status::failed:
        report_.fail(kUnzipMemberError, "cannot create " + where + ": " + strerror(tree_.error()));
        break;
    }
    return false;
}

bool ArchiveExtractor::skippedByHook(const std::string& hookPath, const MemberInfo& info) {
    return hooks_.fileBegin &&
           hooks_.fileBegin(hookPath.c_str(), hooks_.userData, info.crc, static_cast<long>(info.size)) != 0;
}

bool ArchiveExtractor::placeEntry(TemporaryEntry& entry, int dirFd, const std::string& name,
                                  const std::string& hookPath) {
    // A free name needs only this step. Otherwise clearWay deals with what is there, so an old
    // file goes only when its replacement is complete and checked.
    if (entry.moveToVacant(name)) {
        return true;
    }
    switch (clearWay(dirFd, name)) {
    case Clearance::clear:
        break;
    case Clearance::movedAside:
        // Not reset afterwards, so this member's fileEnd call and every later one pass 1.
        renamed_ = true;
        break;
    case Clearance::blocked:
        report_.fail(kUnzipMemberError, "can't delete old " + hookPath);
        return false;
    case Clearance::directory:
        report_.fail(kUnzipMemberError, "cannot create " + hookPath + ": a directory of that name exists");
        return false;
    }
    if (!entry.moveTo(name)) {
        report_.fail(kUnzipMemberError, "cannot create " + hookPath + ": " + strerror(errno));
        return false;
    }
    return true;
}

void ArchiveExtractor::memberDone(const std::string& hookPath, const MemberInfo& info) {
    if (hooks_.fileEnd) {
        hooks_.fileEnd(hookPath.c_str(), hooks_.userData, info.crc, renamed_ ? 1 : 0);
    }
}

ArchiveExtractor::Outcome ArchiveExtractor::readFailure(ReadStatus status, const std::string& hookPath, uint32_t crc,
                                                        uint32_t expectedCrc, const std::string& error) {
    switch (status) {
    // A status of ok gets here when the data was read in full but its CRC-32 differs, so it shares
    // the message of badCrc.
    case ReadStatus::ok:
    case ReadStatus::badCrc:
        report_.fail(kUnzipMemberError, hookPath + ": bad CRC " + hex(crc) + " (should be " + hex(expectedCrc) + ")");
        return Outcome::failed;
    case ReadStatus::unexpectedEnd:
        report_.fail(kUnzipUnexpectedEnd, hookPath + ": the archive ends inside this member's data");
        return Outcome::failed;
    case ReadStatus::noMemory:
        report_.fail(kUnzipNoMemory, hookPath + ": out of memory");
        return Outcome::stop;
    case ReadStatus::badData:
    case ReadStatus::refused:
        break;
    }
    report_.fail(kUnzipMemberError, hookPath + ": invalid compressed data (" + error + ")");
    return Outcome::failed;
}

ArchiveExtractor::Outcome ArchiveExtractor::writeFailure(const std::string& hookPath, int error) {
    if (isDiskFull(error)) {
        report_.fail(kUnzipDiskFull, "disk full while writing " + hookPath);
        return Outcome::stop;
    }
    report_.fail(kUnzipMemberError, "cannot write " + hookPath + ": " + strerror(error));
    return Outcome::failed;
}

void ArchiveExtractor::applyDirectoryAttributes() {
    // A path sorts after its own beginning, so the reversed order puts a/b before a. If a came
    // first, its new permissions could bar the way to a/b.
    std::sort(directories_.begin(), directories_.end(), [](const DirectoryAttributes& a, const DirectoryAttributes& b) {
        return b.components < a.components;  // children before their parents
    });
    for (const DirectoryAttributes& directory : directories_) {
        const std::vector<std::string>& components = directory.components;
        std::string path = targetPath_ + "/" + joinComponents(components, components.size());
        // A directory moved there since it was extracted into gets nothing; other failures
        // were reported when the member was extracted.
        if (TargetTree::Status status = tree_.enter(components, components.size() - 1);
            status != TargetTree::Status::ok) {
            if (status == TargetTree::Status::movable) {
                report_.fail(kUnzipMemberError, movedThereRefusal(targetPath_ + "/" + tree_.failedPath()));
            }
            continue;
        }
        // O_NOFOLLOW and O_DIRECTORY reject a link or file that now has this name, and setting the
        // attributes through the descriptor keeps them on the directory that was checked.
        UniqueFd fd(openat(tree_.directoryFd(), components.back().c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (fd && unsafeTransitionAt(tree_.directoryFd(), fd.get())) {
            report_.fail(kUnzipMemberError, movedThereRefusal(path));
            continue;
        }
        // One whose entries others may rename keeps its permissions: taking their write away
        // would let every later walk trust what they may have renamed there meanwhile.
        struct timespec times[2] = {{0, UTIME_OMIT}, directory.modified};
        // The conditions run in order and stop at the first failure, so errno belongs to that
        // step, and the time is not set if fchmod failed. Where permissions are kept, the time is
        // still set.
        if (!fd || (!othersMayRenameEntriesAt(fd.get()) && fchmod(fd.get(), directory.permissions) != 0) ||
            futimens(fd.get(), times) != 0) {
            report_.warn("cannot set the permissions and time of " + path + "/: " + strerror(errno));
        }
    }
}
