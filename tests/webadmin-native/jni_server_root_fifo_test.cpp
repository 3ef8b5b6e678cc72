// The native methods from root's JVM in a server root of nobody's, where nobody
// puts a FIFO at the name of a file that a method reads.
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "cron_fixture.h"
#include "jvm_driver.h"
#include "servers_user_root.h"

namespace {

using JniServerRootFifo = CronFixture;

// Each call runs under a time limit, so a method that blocks on opening the FIFO shows up as a
// killed JVM instead of a hanging test.
TEST_F(JniServerRootFifo, AFifoWhereAFileBelongsIsRefusedWithoutWaiting) {
    // Nobody must own the directory to be able to create FIFOs in it.
    ASSERT_EQ(chown(dir_.path().c_str(), testsupport::NOBODY_UID, testsupport::NOGROUP_GID), 0);
    ASSERT_EQ(chmod(dir_.path().c_str(), 0755), 0);
    const std::string db = dir_.file("locks.db");
    const struct {
        std::string fifo;
        std::string call;
        std::string out;
        std::string err;
    } cases[] = {
        {cronPath(), "removeCronEntries\tdocs\tweb1\n", "=done\n", scheduleRefusal(cronPath(), "Invalid argument")},
        {db, "getNativeLockInfo\t" + db + "\t/dav/a\n", "=null\n",
         "LOCK DB ERROR : cannot read lock database " + db + ": Invalid argument\n"
         "Could not get Lock Info for the url: /dav/a\n"},
        {db, "expireLock\t" + db + "\t/dav/a\t<null>\n", "=false\n",
         "LOCK_DB_CLEAR, ERROR : cannot read lock database " + db + ": Invalid argument\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        // Two cases share the lock database's path, and a FIFO cannot be made at a name that is
        // taken.
        remove(c.fifo.c_str());
        ASSERT_TRUE(testsupport::makeFifoAsNobody(c.fifo));
        JvmRun run = runJava(c.call, SECONDS_FOR_A_FEW_CALLS);
        EXPECT_EQ(run.exitCode, 0) << "killed after " << SECONDS_FOR_A_FEW_CALLS << " s?\n" << run.err;
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, c.err);
        struct stat status;
        // The FIFO must still be there: a refused call neither replaces nor removes it. This
        // matters for removeCronEntries, which answers =done even when it refuses the schedule.
        ASSERT_EQ(lstat(c.fifo.c_str(), &status), 0);
        EXPECT_TRUE(S_ISFIFO(status.st_mode));
        expectNoJniWarnings(run);
    }
}

}  // namespace
