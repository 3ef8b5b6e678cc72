#include "webadmin-native/stats_util.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nspr/prinit.h>
#include <nspr/prio.h>
#include <nspr/private/pprio.h>

#include "foundation/file_handles.h"
#include "foundation/file_replacement.h"
#include "foundation/reached_directory.h"
#include "foundation/reached_file.h"
#include "webcore/pblock.h"
#include "webcore/plist.h"
#include "webcore/stats_xml.h"

namespace {

/// Statistics paths this long or longer are refused, never cut.
constexpr size_t STATS_PATH_SIZE = 1024;

/// Starts NSPR once. Its start-up ignores SIGPIPE, and the process that
/// loaded this library (a JVM) keeps its own handler for it.
void startNspr() {
    static std::once_flag started;
    std::call_once(started, [] {
        struct sigaction pipeAction;
        sigaction(SIGPIPE, nullptr, &pipeAction);
        PR_Init(PR_USER_THREAD, PR_PRIORITY_NORMAL, 0);
        sigaction(SIGPIPE, &pipeAction, nullptr);
    });
}

constexpr const char* SHORTER_THAN_CLAIMED = "shorter than its header claims";
constexpr const char* COUNTS_TOO_MANY = "counts more records than the writer takes";

/// The most records of each kind that the statistics writer takes: it
/// refuses a snapshot that counts more, so the reader never copies one.
constexpr uint32_t MAX_COUNTERS = 4096;
constexpr uint32_t MAX_THREADS = 65536;

/// The bytes the header says the statistics take: itself and every record it
/// counts, which the writer reads.
uint64_t claimedSize(const stats_file_header& header) {
    return sizeof header + uint64_t{header.counterCount} * sizeof(stats_counter) +
           uint64_t{header.threadCount} * sizeof(stats_thread);
}

/// The writer reads every record the header counts: they must all lie
/// within the snapshot, or it would read past its end.
bool holdsWhatItsHeaderClaims(const void* stats, size_t size) {
    stats_file_header header;
    if (size < sizeof header) {
        return false;
    }
    memcpy(&header, stats, sizeof header);
    return claimedSize(header) <= size;
}

/// Reads size bytes from the start of the file, through interruptions; the
/// bytes read, fewer when the file ends first, or -1 when a read fails.
ssize_t readFromStart(int file, void* into, size_t size) {
    size_t done = 0;
    while (done < size) {
        ssize_t got = pread(file, static_cast<char*>(into) + done, size - done, static_cast<off_t>(done));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return -1;
        }
        if (got == 0) {
            break;
        }
        done += static_cast<size_t>(got);
    }
    return static_cast<ssize_t>(done);
}

/// A private copy of the header and the records it counts, in memory that
/// callers release with munmap, which the web server may truncate or rewrite
/// the file under without harm; whatever follows the records is left unread.
/// NULL when the file (fileSize bytes long) does not hold them or they are
/// more than the writer takes, with the reason in *problem.
void* readSnapshot(int file, off_t fileSize, size_t* size, const char** problem) {
    stats_file_header header;
    ssize_t got = readFromStart(file, &header, sizeof header);
    if (got < 0) {
        *problem = strerror(errno);
        return nullptr;
    }
    if (static_cast<size_t>(got) < sizeof header || claimedSize(header) > static_cast<uint64_t>(fileSize)) {
        *problem = SHORTER_THAN_CLAIMED;
        return nullptr;
    }
    if (header.counterCount > MAX_COUNTERS || header.threadCount > MAX_THREADS) {
        *problem = COUNTS_TOO_MANY;
        return nullptr;
    }
    *size = static_cast<size_t>(claimedSize(header));
    void* copy = mmap(nullptr, *size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (copy == MAP_FAILED) {
        *problem = strerror(errno);
        return nullptr;
    }
    got = readFromStart(file, copy, *size);
    // The file may have been cut or rewritten since its header was read.
    if (got < 0 || !holdsWhatItsHeaderClaims(copy, static_cast<size_t>(got))) {
        *problem = got < 0 ? strerror(errno) : SHORTER_THAN_CLAIMED;
        munmap(copy, *size);
        return nullptr;
    }
    mprotect(copy, *size, PROT_READ);
    return copy;
}

/// Opens the regular file "<dir>/zktstats.<instance>" for reading, naming it in
/// path and filling status; none with problem set: without a directory or an
/// instance, for a path that does not fit in STATS_PATH_SIZE, or when the file
/// cannot be reached or is not a regular file.
UniqueFd openStats(const char* dir, const char* instance, std::string& path, struct stat& status,
                   const char** problem) {
    if (!dir || !instance) {
        *problem = strerror(EINVAL);
        return UniqueFd();
    }
    path = std::string(dir) + "/zktstats." + instance;
    if (path.size() >= STATS_PATH_SIZE) {
        *problem = strerror(ENAMETOOLONG);
        return UniqueFd();
    }
    ReachedName reached;
    UniqueFd file;
    if (reachName(path, reached)) {
        file = openRegularFileAt(reached.directory.get(), reached.name, O_RDONLY, status);
    }
    if (!file) {
        *problem = errno == EINVAL ? "not a regular file" : strerror(errno);
    }
    return file;
}

/// A new version of an existing regular file, written through NSPR and renamed
/// over it in its directory, reached as every file of the servers' user is.
class Rewrite {
public:
    /// Says so on standard output when the file cannot be rewritten.
    explicit Rewrite(const char* path) {
        startNspr();
        struct stat status;
        UniqueFd existing;
        if (reachName(path, reached_)) {
            existing = openRegularFileAt(reached_.directory.get(), reached_.name, O_RDONLY, status);
        }
        if (existing) {
            ownership_ = ownershipOf(status);
            replacement_.emplace(reached_.directory.get(), reached_.name);
            UniqueFd copy(replacement_->fd() < 0 ? -1 : fcntl(replacement_->fd(), F_DUPFD_CLOEXEC, 0));
            file_ = copy ? PR_ImportFile(copy.get()) : nullptr;
            if (file_) {
                copy.release();
            }
        }
        if (!file_) {
            printf("Could not open file %s for read/write", path);
            fflush(stdout);
        }
    }
    ~Rewrite() {
        if (file_) {
            PR_Close(file_);
        }
    }
    Rewrite(const Rewrite&) = delete;
    Rewrite& operator=(const Rewrite&) = delete;

    PRFileDesc* get() const { return file_; }
    /// Puts what was written in the file's place; false when that fails.
    bool commit() {
        bool closed = PR_Close(file_) == PR_SUCCESS;
        file_ = nullptr;
        return closed && replacement_->commit(ownership_) == 0;
    }

private:
    ReachedName reached_;
    FileOwnership ownership_;
    std::optional<FileReplacement> replacement_;
    PRFileDesc* file_ = nullptr;
};

}  // namespace

void* StatsUtil::openZKTStats(const char* dir, const char* instance, size_t* size) {
    std::string path;
    void* snapshot = nullptr;
    const char* problem = nullptr;
    struct stat status;
    UniqueFd file = openStats(dir, instance, path, status, &problem);
    if (file && status.st_size == 0) {
        problem = "empty";
    } else if (file) {
        snapshot = readSnapshot(file.get(), status.st_size, size, &problem);
    }
    if (!snapshot) {
        fprintf(stderr, "Error accessing %s (%s)\n", path.c_str(), problem);
    }
    return snapshot;
}

int StatsUtil::writeStatsXml(const char* xmlPath, const char* instance, const char* dtd, const char* statsDir) {
    if (!xmlPath || !instance || !dtd || !statsDir) {
        return 0;
    }
    Rewrite file(xmlPath);
    if (!file.get()) {
        return 0;
    }
    if (!getenv("QRTH_SERVER_HOME")) {
        printf("Environment variable QRTH_SERVER_HOME not set");
        fflush(stdout);
        return 0;
    }
    size_t size = 0;
    void* stats = openZKTStats(statsDir, instance, &size);
    if (!stats) {
        printf("Opening statistics file for web server instance %s failed", instance);
        fflush(stdout);
        return 0;
    }
    pblock* block = INTpblock_create(2);
    INTpblock_nvinsert("thread", "disable", block);
    INTpblock_nvinsert("dtd", dtd, block);
    PList_t list = param_Add_PBlock(0, 0, block);
    int written = write_stats_xml(file.get(), stats, list);
    munmap(stats, size);
    INTpblock_free(block);
    PListDestroy(list);
    return written >= 0 && file.commit() ? 1 : 0;
}

int StatsUtil::writeStatsDtd(const char* path) {
    if (!path) {
        return 0;
    }
    Rewrite file(path);
    if (!file.get()) {
        return 0;
    }
    int written = write_stats_dtd(file.get());
    return written >= 0 && file.commit() ? 1 : 0;
}
