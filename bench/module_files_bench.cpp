// The native methods on files that the servers' user fills towards their read
// bounds: the time CronUtil.removeCronEntries takes to delete a collection's
// jobs from behind as many jobs of another (40,000 of each, twice and four
// times that), and the peak resident size of a JVM whose DavUtil lists, then
// expires, the locks of a database of 1, 4 and 16 MB of minimal lock lines, all
// equal or each with an expiry of its own. Then the search configuration
// readers at doubling sizes up to their bounds: the collections and the
// directory table of a virtual server whose class follows empty VSCLASS
// elements, the encodings as the schedule page walks them, and the directory
// table of web applications whose paths share one value of a simple
// multiplicative hash.
//
// Each measurement runs in a child process of its own, which starts a JVM
// through the invocation API and calls the native methods with it. A reader
// that takes longer than a minute for one size is not tried at larger sizes.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <jni.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "webadmin-native/encodings.h"
#include "webadmin-native/search_config.h"

extern "C" {
JNIEXPORT void JNICALL Java_com_tarvik_web_admin_util_CronUtil_removeCronEntries(JNIEnv*, jobject, jstring, jstring);
JNIEXPORT jobjectArray JNICALL Java_com_tarvik_web_admin_util_DavUtil_getNativeLockInfo(JNIEnv*, jobject, jstring,
                                                                                       jstring);
JNIEXPORT jboolean JNICALL Java_com_tarvik_web_admin_util_DavUtil_expireLock(JNIEnv*, jobject, jstring, jstring,
                                                                            jstring);
}

namespace {


JNIEnv* startJvm() {
    JavaVM* jvm = nullptr;
    JNIEnv* env = nullptr;
    JavaVMInitArgs arguments{JNI_VERSION_1_8, 0, nullptr, JNI_FALSE};
    return JNI_CreateJavaVM(&jvm, reinterpret_cast<void**>(&env), &arguments) == JNI_OK ? env : nullptr;
}

/// Runs the measurement in a child; its exit code (or 128 + the signal that ended it)
/// and its peak resident size.
int inChild(int (*measure)(JNIEnv*, const std::string&), const std::string& path, long& peakKb) {
    fflush(stdout);
    pid_t pid = fork();
    if (pid == 0) {
        JNIEnv* env = startJvm();
        int code = env ? measure(env, path) : 99;
        fflush(stdout);
        _exit(code);
    }
    int status = 0;
    struct rusage usage {};
    wait4(pid, &status, 0, &usage);
    peakKb = usage.ru_maxrss;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

int removeJobs(JNIEnv* env, const std::string&) {
    auto start = std::chrono::steady_clock::now();
    Java_com_tarvik_web_admin_util_CronUtil_removeCronEntries(env, nullptr, env->NewStringUTF("d"),
                                                              env->NewStringUTF("web1"));
    printf("%8.2f s", std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    return 0;
}

int listAndExpire(JNIEnv* env, const std::string& db) {
    jobjectArray lines =
        Java_com_tarvik_web_admin_util_DavUtil_getNativeLockInfo(env, nullptr, env->NewStringUTF(db.c_str()),
                                                                 env->NewStringUTF("/dav/a"));
    printf("%9d locks listed", lines ? env->GetArrayLength(lines) : -1);
    return Java_com_tarvik_web_admin_util_DavUtil_expireLock(env, nullptr, env->NewStringUTF(db.c_str()),
                                                              env->NewStringUTF("/dav/a"), nullptr)
               ? 0
               : 1;
}

int nothing(JNIEnv*, const std::string&) {
    return 0;
}

constexpr unsigned READER_LIMIT_SECONDS = 60;
/// The exit code of a reader that found nothing: the document was refused.
constexpr int BEYOND_THE_BOUND = 2;

/// Prints the seconds the reader takes in a child of its own, after what it
/// found; the child's exit code, or -1 when it took longer than the limit.
int readerInChild(int (*read)()) {
    fflush(stdout);
    pid_t pid = fork();
    if (pid == 0) {
        alarm(READER_LIMIT_SECONDS);
        auto start = std::chrono::steady_clock::now();
        int code = read();
        printf("%8.3f s", std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        fflush(stdout);
        _exit(code);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM) {
        printf("  over %u s", READER_LIMIT_SECONDS);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int readCollections() {
    char** names = grab_collectionInfo_fromxml();
    printf("%6s collection found, ", names && names[0] ? "one" : "no");
    freeCollectionList(names);
    return names ? 0 : BEYOND_THE_BOUND;
}

int readDirectoryTable() {
    SimpleStringHash table;
    get_dirmapping_for_vs(&table);
    printf("%7lu directories, ", table.count());
    return table.count() > 0 ? 0 : BEYOND_THE_BOUND;
}

int walkEncodings() {
    Encodings* encodings = get_supported_encodings();
    long pairs = 0;
    while (encodings && encodings->next()) {
        ++pairs;
    }
    delete encodings;
    printf("%7ld pairs, ", pairs);
    return pairs > 1 ? 0 : 1;
}

/// The server configuration of the instance "search": empty VSCLASS elements
/// before the class of vs1, which holds one collection and the web applications
/// (each served at "/").
void writeServerXml(const std::string& dir, int emptyClasses, const std::vector<std::string>& webappPaths) {
    mkdir((dir + "/servers").c_str(), 0755);
    mkdir((dir + "/servers/search").c_str(), 0755);
    std::ofstream out(dir + "/servers/search/server.xml");
    out << "<SERVER>\n";
    for (int i = 0; i < emptyClasses; ++i) {
        out << "<VSCLASS/>\n";
    }
    out << "<VSCLASS id=\"vsclass1\"><VS id=\"vs1\"><SEARCH><SEARCHCOLLECTION name=\"docs\"/></SEARCH>\n";
    for (const std::string& path : webappPaths) {
        out << "<WEBAPP path=\"" << path << "\"/>\n";
    }
    out << "</VS></VSCLASS></SERVER>\n";
}

/// Paths made of blocks that a hash h = 33 h + c maps alike ("aB" and "b!"), so
/// that every path of one length has the same value.
std::vector<std::string> collidingPaths(int count) {
    std::vector<std::string> paths;
    int blocks = 1;
    while ((1L << blocks) < count) {
        ++blocks;
    }
    for (int n = 0; n < count; ++n) {
        std::string path = "/";
        for (int b = 0; b < blocks; ++b) {
            path += (n >> b) & 1 ? "b!" : "aB";
        }
        paths.push_back(path);
    }
    return paths;
}

/// Distinct encoding names, one a line, up to the size.
void writeEncodings(const std::string& dir, long bytes) {
    system(("mkdir -p " + dir + "/bin/https/httpadmin/html").c_str());
    std::ofstream out(dir + "/bin/https/httpadmin/html/encodings.properties");
    long written = 0;
    for (long i = 0;; ++i) {
        std::string line = "e" + std::to_string(i) + "\n";
        if ((written += long(line.size())) > bytes) {
            return;
        }
        out << line;
    }
}

/// Runs the reader at each size until one fails, takes longer than the limit
/// or is beyond what the parser takes.
template <class Prepare>
void readAtSizes(const std::vector<long>& sizes, const char* unit, Prepare prepare, int (*read)(), int& status) {
    for (long size : sizes) {
        prepare(size);
        printf("  %8ld %s: ", size, unit);
        int result = readerInChild(read);
        printf("%s\n", result == BEYOND_THE_BOUND ? "  (beyond the bound)" : "");
        if (result != 0) {
            status |= result == BEYOND_THE_BOUND ? 0 : 1;
            return;
        }
    }
}

/// jobs of the collection n, then as many of d: minimal jobs, as the servers' user can write them.
void writeSchedule(const std::string& path, int jobs) {
    std::ofstream out(path);
    for (const char* collection : {"n", "d"}) {
        for (int i = 0; i < jobs; ++i) {
            out << "Job: " << collection << "\n";
        }
    }
}

/// Lock lines of /dav/a up to the size: each never expires, or expires at a time of its own.
void writeLocks(const std::string& path, long megabytes, bool ownExpiry) {
    std::ofstream out(path);
    long written = 0;
    for (long i = 0;; ++i) {
        std::string line = "/dav/a\t0\t" + std::to_string(ownExpiry ? 1000000 + i : 0) + "\t\n";
        if ((written += long(line.size())) > (megabytes << 20)) {
            return;
        }
        out << line;
    }
}

}  // namespace

int main() {
    char directory[] = "/tmp/modulefilesbenchXXXXXX";
    if (!mkdtemp(directory)) {
        perror("mkdtemp");
        return 1;
    }
    const std::string dir = directory;
    std::ofstream(dir + "/admserv.conf") << "User: webadmin\n";
    setenv("WEBCORE_CRON_CONF", (dir + "/schedulerd.conf").c_str(), 1);
    setenv("ORBISK_ROOT", dir.c_str(), 1);
    setenv("ADMSERV_CONF", (dir + "/admserv.conf").c_str(), 1);
    int status = 0;
    long peakKb = 0;

    printf("Deleting a collection's jobs from behind as many others\n");
    for (int scale : {1, 2, 4}) {
        const int jobs = 40000 * scale;
        writeSchedule(dir + "/schedulerd.conf", jobs);
        printf("  %6d + %6d jobs: ", jobs, jobs);
        status |= inChild(removeJobs, "", peakKb);
        printf("\n");
    }

    status |= inChild(nothing, "", peakKb);
    const long jvmKb = peakKb;
    printf("\nListing and expiring the locks of a database (a JVM alone: %ld MB)\n", jvmKb >> 10);
    for (bool ownExpiry : {false, true}) {
        printf("  %s\n", ownExpiry ? "each lock with an expiry of its own" : "every lock the same");
        for (long megabytes : {1, 4, 16}) {
            const std::string db = dir + "/locks.db";
            writeLocks(db, megabytes, ownExpiry);
            printf("    %2ld MB: ", megabytes);
            status |= inChild(listAndExpire, db, peakKb);
            printf(", peak %5ld MB, %5.1f times the database beyond the JVM alone\n", peakKb >> 10,
                   double(peakKb - jvmKb) / double(megabytes << 10));
        }
    }

    setenv("ADMSERV_SERVERS_DIR", (dir + "/servers").c_str(), 1);
    setenv("ADMSERV_OBJ_CONF", (dir + "/no-obj.conf").c_str(), 1);
    setenv("SERVER_NAMES", "search", 1);
    setenv("CLASS_NAME", "vsclass1", 1);
    setenv("VS_ID", "vs1", 1);
    const std::vector<long> classCounts = {8000, 16000, 32000, 64000, 128000, 256000};
    auto emptyClasses = [&](long count) { writeServerXml(dir, int(count), {}); };
    printf("\nThe collections of a virtual server whose class follows empty VSCLASS elements\n");
    readAtSizes(classCounts, "classes", emptyClasses, readCollections, status);
    printf("\nIts directory table\n");
    auto emptyClassesAndOneApp = [&](long count) { writeServerXml(dir, int(count), {"/export/app"}); };
    readAtSizes(classCounts, "classes", emptyClassesAndOneApp, readDirectoryTable, status);

    printf("\nThe directory table of web applications whose paths collide in a simple hash\n");
    auto collidingApps = [&](long count) { writeServerXml(dir, 0, collidingPaths(int(count))); };
    readAtSizes({6250, 12500, 25000, 50000, 100000, 200000}, "paths", collidingApps, readDirectoryTable, status);

    printf("\nThe encodings as the schedule page walks them, distinct names up to the 1 MiB bound\n");
    auto encodingsOf = [&](long kib) { writeEncodings(dir, kib << 10); };
    readAtSizes({64, 128, 256, 512, 1024}, "KiB", encodingsOf, walkEncodings, status);

    std::string cleanup = "rm -rf " + dir;
    return system(cleanup.c_str()) == 0 && status == 0 ? 0 : 1;
}
