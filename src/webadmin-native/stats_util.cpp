#include "webadmin-native/stats_util.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nspr/prinit.h>
#include <nspr/prio.h>
#include <nspr/private/pprio.h>

#include "foundation/file_handles.h"
#include "webcore/pblock.h"
#include "webcore/plist.h"
#include "webcore/stats_xml.h"
#include "webcore/util.h"

namespace {

constexpr size_t STATS_PATH_SIZE = 1024;

/// Owns an open NSPR file.
class NsprFile {
public:
    explicit NsprFile(PRFileDesc* file) : file_(file) {}
    ~NsprFile() {
        if (file_) {
            PR_Close(file_);
        }
    }
    NsprFile(const NsprFile&) = delete;
    NsprFile& operator=(const NsprFile&) = delete;

    PRFileDesc* get() const { return file_; }
    /// Cuts the file at the current position, so a shorter new text leaves
    /// nothing of an older, longer one behind.
    bool truncateHere() const {
        PRInt64 end = PR_Seek64(file_, 0, PR_SEEK_CUR);
        return end >= 0 && ftruncate(PR_FileDesc2NativeHandle(file_), end) == 0;
    }

private:
    PRFileDesc* file_;
};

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

/// The writer reads every record the header counts: they must all lie
/// within the snapshot, or it would read past its end.
bool holdsWhatItsHeaderClaims(const void* stats, size_t size) {
    stats_file_header header;
    if (size < sizeof header) {
        return false;
    }
    memcpy(&header, stats, sizeof header);
    uint64_t claimed = sizeof header + uint64_t{header.counterCount} * sizeof(stats_counter) +
                       uint64_t{header.threadCount} * sizeof(stats_thread);
    return claimed <= size;
}

/// A private copy of the first *size bytes of the file, in memory that
/// callers release with munmap; the web server may truncate or rewrite the
/// file meanwhile without harm. A file that shrank gives the bytes that were
/// there, and *size says how many; NULL when none could be read.
void* readSnapshot(int file, size_t* size) {
    void* copy = mmap(nullptr, *size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (copy == MAP_FAILED) {
        return nullptr;
    }
    size_t done = 0;
    while (done < *size) {
        ssize_t got = pread(file, static_cast<char*>(copy) + done, *size - done, static_cast<off_t>(done));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        done += static_cast<size_t>(got);
    }
    if (done < *size) {
        int error = errno;
        void* shrunk = done == 0 ? MAP_FAILED : mremap(copy, *size, done, 0);
        if (shrunk == MAP_FAILED) {
            munmap(copy, *size);
            errno = error;
            return nullptr;
        }
        *size = done;
    }
    mprotect(copy, *size, PROT_READ);
    return copy;
}

/// An existing regular file open for rewriting, never created nor reached
/// through a final link; anything else (a FIFO no one reads) is refused
/// before it can make the caller wait.
UniqueFd openRegularForRewrite(const char* path) {
    UniqueFd opened(open(path, O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat status;
    if (!opened || fstat(opened.get(), &status) != 0 || !S_ISREG(status.st_mode) ||
        fcntl(opened.get(), F_SETFL, fcntl(opened.get(), F_GETFL) & ~O_NONBLOCK) != 0) {
        return UniqueFd();
    }
    return opened;
}

/// Opens an existing regular file for rewriting; says so on standard output
/// when it cannot.
PRFileDesc* openForRewrite(const char* path) {
    startNspr();
    UniqueFd opened = openRegularForRewrite(path);
    PRFileDesc* file = opened ? PR_ImportFile(opened.get()) : nullptr;
    if (file) {
        opened.release();
    } else {
        printf("Could not open file %s for read/write", path);
        fflush(stdout);
    }
    return file;
}

}  // namespace

void* StatsUtil::openZKTStats(const char* dir, const char* instance, size_t* size) {
    char path[STATS_PATH_SIZE];
    INTutil_snprintf(path, sizeof path, "%s/zktstats.%s", dir, instance);
    void* snapshot = nullptr;
    const char* problem = nullptr;
    UniqueFd file(open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat status;
    if (file && fstat(file.get(), &status) == 0) {
        if (!S_ISREG(status.st_mode)) {
            problem = "not a regular file";
        } else if (status.st_size > 0) {
            *size = static_cast<size_t>(status.st_size);
            snapshot = readSnapshot(file.get(), size);
        }
    }
    if (!snapshot) {
        fprintf(stderr, "Error accessing %s (%s)\n", path, problem ? problem : strerror(errno));
        return nullptr;
    }
    if (!holdsWhatItsHeaderClaims(snapshot, *size)) {
        munmap(snapshot, *size);
        fprintf(stderr, "Error accessing %s (shorter than its header claims)\n", path);
        return nullptr;
    }
    return snapshot;
}

int StatsUtil::writeStatsXml(const char* xmlPath, const char* instance, const char* dtd, const char* statsDir) {
    if (!xmlPath || !instance || !dtd || !statsDir) {
        return 0;
    }
    NsprFile file(openForRewrite(xmlPath));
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
    return written >= 0 && file.truncateHere() ? 1 : 0;
}

int StatsUtil::writeStatsDtd(const char* path) {
    if (!path) {
        return 0;
    }
    NsprFile file(openForRewrite(path));
    if (!file.get()) {
        return 0;
    }
    // What the writer returns says nothing of success.
    write_stats_dtd(file.get());
    return file.truncateHere() ? 1 : 0;
}
