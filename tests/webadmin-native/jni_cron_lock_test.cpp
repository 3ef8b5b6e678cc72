// CronUtil.removeCronEntries from root's JVM in a server root of nobody's,
// where nobody may put any file of its reach at the lock file's name.
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "cron_fixture.h"
#include "jvm_driver.h"

namespace {

using JniCronLock = CronFixture;

TEST_F(JniCronLock, AnEditLocksTheFileFoundThereAndLeavesItsOwnerAndMode) {
    const std::string theirs = dir_.file("theirs");
    ASSERT_EQ(mkdir(theirs.c_str(), 0755), 0);
    // A rename needs write permission on both the directory left and the one entered, so nobody
    // gets the server root as well as theirs; neither has a sticky bit, which would keep nobody
    // from moving files of other owners.
    for (const std::string& path : {dir_.path(), theirs}) {
        ASSERT_EQ(chown(path.c_str(), testsupport::NOBODY_UID, testsupport::NOGROUP_GID), 0);
        ASSERT_EQ(chmod(path.c_str(), 0755), 0);
    }
    const struct {
        const char* what;
        uid_t owner;  ///< and group, by the same number
        mode_t mode;
        // What nobody's cat prints once the edit is over: nothing from root's 0600 file, but the
        // text of daemon's 0644 file, which others may read, and of its own.
        const char* nobodyReads;
    } cases[] = {
        {"a file of root's", 0, 0600, ""},
        {"a file of daemon's", 1, 0644, "secret"},
        {"a file of nobody's", testsupport::NOBODY_UID, 0600, "secret"},
    };
    for (const auto& c : cases) {
        const std::string file = theirs + "/file";
        ASSERT_TRUE(testsupport::writeFile(file, "secret"));
        ASSERT_EQ(chown(file.c_str(), c.owner, c.owner), 0) << c.what;
        ASSERT_EQ(chmod(file.c_str(), c.mode), 0) << c.what;
        ASSERT_EQ(testsupport::runAsNobody("mv \"$1\" \"$2\"", {file, lockPath()}).exitCode, 0) << c.what;
        writeJobs({"docsReindex_1", "newsUpdate_2"});

        JvmRun run = runJava("removeCronEntries\tdocs\tweb1\n");
        EXPECT_EQ(run.exitCode, 0) << c.what << ": " << run.err;
        EXPECT_EQ(run.out, "=done\n") << c.what;
        // The edit must really take place under each lock file: the docs job goes and the other
        // one stays.
        EXPECT_EQ(cronText().find("Job: docs"), std::string::npos) << c.what;
        EXPECT_NE(cronText().find("Job: newsUpdate_2"), std::string::npos) << c.what;
        struct stat status;
        // Owner, group and mode are compared with what the row set up, so a lock file that was
        // chowned, chmodded or replaced by a fresh one of root's would show.
        ASSERT_EQ(lstat(lockPath().c_str(), &status), 0) << c.what;
        EXPECT_EQ(status.st_uid, c.owner) << c.what;
        EXPECT_EQ(status.st_gid, c.owner) << c.what;
        EXPECT_EQ(status.st_mode & 07777, c.mode) << c.what;
        EXPECT_EQ(testsupport::runAsNobody("cat \"$1\"", {lockPath()}).out, c.nobodyReads) << c.what;
        expectNoJniWarnings(run);
        // Each row starts with no lock file, so the one found by the edit is the one nobody just
        // moved in.
        ASSERT_EQ(remove(lockPath().c_str()), 0) << c.what;
    }
}

}  // namespace
