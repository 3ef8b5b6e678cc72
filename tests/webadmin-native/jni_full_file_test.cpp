// Root's JVM on the schedule configuration and the lock database of nobody's
// server root, which nobody filled up to their read bounds, and on arguments
// too large for the memory the JVM leaves the library.
#include <string>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "jvm_driver.h"
#include "servers_user_root.h"
#include "support/file_text.h"

namespace {

using JniFullFile = ServersUserRoot;

/// Far more than one pass over a full schedule configuration takes, even under the
/// sanitizers; far less than a search from its start for every job deleted.
constexpr int SECONDS_FOR_ONE_PASS = 30;
constexpr int JOBS_OF_EACH = 80000;
constexpr size_t LOCK_DB_BOUND = size_t(16) << 20;

/// A job as the store writes one that was read with its name only.
std::string writtenJob(const std::string& name) {
    return "Job: " + name + "\nCommand: \nUser: \nTime: \nDays: \n";
}

void expectNobodysFile(const std::string& path) {
    struct stat status;
    ASSERT_EQ(lstat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, testsupport::NOBODY_UID);
    EXPECT_EQ(status.st_gid, testsupport::NOGROUP_GID);
}

TEST_F(JniFullFile, ACollectionsJobsGoFromAmongEightyThousandOthers) {
    const struct {
        const char* what;
        const char* job;  ///< awk format of the collection's i-th job name
    } cases[] = {
        {"each job of its own name", "dReindex_%d"},
        {"every job of one name", "d"},
    };
    std::string left;
    for (int i = 1; i <= JOBS_OF_EACH; ++i) {
        left += (i > 1 ? "\n" : "") + writtenJob("nReindex_" + std::to_string(i));
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        asNobody("awk -v n=\"$2\" -v job=\"Job: $3\\n\" 'BEGIN { for (i = 1; i <= n; ++i) printf \"Job: nReindex_%d\\n\", i;"
                 " for (i = 1; i <= n; ++i) printf job, i }' > \"$1\"",
                 {cronPath(), std::to_string(JOBS_OF_EACH), c.job});
        JvmRun run = runJava("removeCronEntries\td\tweb1\n", SECONDS_FOR_ONE_PASS);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, "=done\n");
        std::string text = cronText();
        EXPECT_TRUE(text == left) << text.size() << " bytes left, not " << left.size();
        expectNobodysFile(cronPath());
        expectNoJniWarnings(run);
    }
}

TEST_F(JniFullFile, ALockDatabaseAtItsBoundIsListedAndExpiredInACappedAddressSpace) {
    const std::string db = dir_.file("web1/locks.db");
    const std::string lock = "/dav/a\t0\t0\t\n";
    const std::string line = "=url=/dav/a|owner=-|lockscope=Exclusive|timeout=DOES NOT EXPIRE|opaquelocktoken=\n";
    const size_t locks = LOCK_DB_BOUND / lock.size();
    std::string listed;
    for (size_t i = 0; i < locks; ++i) {
        listed += line;
    }
    const struct {
        const char* what;
        std::string make;  ///< shell command writing the database to $1
        std::string out;
        std::string err;
        std::string left;  ///< what the expiry leaves of the database
    } cases[] = {
        {"a lock of the URI on every line",
         "awk -v n=" + std::to_string(locks) + " 'BEGIN { for (i = 0; i < n; ++i) printf \"/dav/a\\t0\\t0\\t\\n\" }' > \"$1\"",
         listed + "=true\n", "", ""},
        {"one line of tabs", "{ head -c " + std::to_string(LOCK_DB_BOUND - 1) + " /dev/zero | tr '\\0' '\\t'; echo; } > \"$1\"",
         "=null\n=true\n",
         "No lock information available against LockDB : " + db + " and URL : /dav/a\n"
         "Could not get Lock Info for the url: /dav/a\n",
         std::string(LOCK_DB_BOUND - 1, '\t') + "\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        asNobody("mkdir -p \"$(dirname \"$1\")\" && " + c.make, {db});
        JvmRun run = runJava("getNativeLockInfo\t" + db + "\t/dav/a\nexpireLock\t" + db + "\t/dav/a\t<null>\n",
                             SECONDS_FOR_A_FEW_CALLS, true);
        EXPECT_EQ(run.exitCode, 0) << run.err.substr(0, 2000);
        EXPECT_TRUE(run.out == c.out) << run.out.size() << " bytes out, not " << c.out.size() << ": "
                                      << run.out.substr(0, 200);
        EXPECT_EQ(run.err, c.err);
        EXPECT_TRUE(testsupport::readFile(db) == c.left);
        expectNobodysFile(db);
        expectNoJniWarnings(run);
    }
}

TEST_F(JniFullFile, NoNativeMethodEndsTheJvmWhenItsMemoryRunsOut) {
#ifdef SANITIZER_RUNTIMES
    GTEST_SKIP() << "the sanitizers' shadow memory leaves no address space to cap";
#endif
    // Twice as many bytes in UTF-16 as the native code has room for.
    const std::string huge = "<" + std::to_string(NATIVE_ROOM_MB << 20) + " times a>";
    const struct {
        const char* method;
        std::string arguments;  ///< after the huge first one
        const char* answer;
    } cases[] = {
        {"writeStatsDtd", "", "false"},
        {"writeStatsXml", "\tweb1\tstats.dtd\t/tmp", "false"},
        {"changeOwner", "\t/tmp", "done"},
        {"validateUser", "", "false"},
        {"validateGroup", "", "false"},
        {"getNativeLockInfo", "\t/dav/a", "null"},
        {"expireLock", "\t/dav/a\t<null>", "false"},
        {"match", "\t*", "false"},
        {"removeCronEntries", "\tweb1", "done"},
    };
    std::string calls, out, err;
    for (const auto& c : cases) {
        calls += std::string(c.method) + "\t" + huge + c.arguments + "\n";
        out += "=" + std::string(c.answer) + "\n";
        err += std::string(c.method) + ": out of memory\n";
    }
    JvmRun run = runJava(calls + "validateUser\troot\n", SECONDS_FOR_A_FEW_CALLS, true);
    EXPECT_EQ(run.exitCode, 0) << run.err.substr(0, 2000);
    EXPECT_EQ(run.out, out + "=true\n");
    EXPECT_EQ(run.err, err);
    expectNoJniWarnings(run);
}

}  // namespace
