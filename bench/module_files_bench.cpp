// The native methods on files that the servers' user fills towards their read
// bounds: the time CronUtil.removeCronEntries takes to delete a collection's
// jobs from behind as many jobs of another (40,000 of each, twice and four
// times that), and the peak resident size of a JVM whose DavUtil lists, then
// expires, the locks of a database of 1, 4 and 16 MB of minimal lock lines, all
// equal or each with an expiry of its own.
//
// Each measurement runs in a child process of its own, which starts a JVM
// through the invocation API and calls the native methods with it.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <jni.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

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
    std::string cleanup = "rm -rf " + dir;
    return system(cleanup.c_str()) == 0 && status == 0 ? 0 : 1;
}
