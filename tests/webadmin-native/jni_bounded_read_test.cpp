// Root's JVM reading files of nobody's server root that nobody made sparse
// and as large as a terabyte.
#include <string>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "jvm_driver.h"
#include "servers_user_root.h"

namespace {

using JniBoundedRead = ServersUserRoot;

/// Far above what a JVM running these calls takes, far below what a terabyte read would.
constexpr long MOST_RSS_KB = 1024 * 1024;
constexpr off_t TERABYTE = off_t(1) << 40;

TEST_F(JniBoundedRead, ASparseTerabyteIsRefusedInBoundedMemory) {
    const std::string db = dir_.file("web1/locks.db");
    const struct {
        std::string file;
        std::string call;
        std::string out;
        std::string err;
    } cases[] = {
        {db, "getNativeLockInfo\t" + db + "\t/dav/a\nexpireLock\t" + db + "\t/dav/a\t<null>\n", "=null\n=false\n",
         "LOCK DB ERROR : cannot read lock database " + db + ": File too large\n"
         "Could not get Lock Info for the url: /dav/a\n"
         "LOCK_DB_CLEAR, ERROR : cannot read lock database " + db + ": File too large\n"},
        {cronPath(), "removeCronEntries\tdocs\tweb1\n", "=done\n", scheduleRefusal(cronPath(), "File too large")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        asNobody("mkdir -p \"$(dirname \"$1\")\" && printf '%s' \"$2\" > \"$1\" && truncate -s 1T \"$1\"",
                 {c.file, DOCS_JOB + LOCK_OF_A});
        JvmRun run = runJava(c.call, SECONDS_FOR_A_FEW_CALLS);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, c.err);
        EXPECT_LT(run.peakRssKb, MOST_RSS_KB);
        struct stat status;
        ASSERT_EQ(lstat(c.file.c_str(), &status), 0);
        EXPECT_EQ(status.st_size, TERABYTE);
        expectNoJniWarnings(run);
    }
}

}  // namespace
