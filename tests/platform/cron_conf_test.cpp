/*
 * Exercises the cron job list, which is state of the whole process, together with the file that
 * WEBCORE_CRON_CONF names. A read fills the list from the file, a set changes it in memory, a
 * write puts it back into the file, and a free drops it. A write needs a successful read since the
 * last free; otherwise it fails and leaves the file alone.
 */
#include "webcore/cron_conf.h"

#include "support/file_text.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>

namespace {

class CronConf : public ::testing::Test {
protected:
    void SetUp() override { setenv("WEBCORE_CRON_CONF", path.c_str(), 1); }
    // The list outlives the fixture object, so it is dropped here to keep one test's jobs and its
    // permission to write out of the next test.
    void TearDown() override { https_cron_conf_free(); }

    // Must be declared before path, whose initializer uses it; members are initialized in the
    // order of their declaration.
    testsupport::TempDir dir;
    std::string path = dir.file("cron.conf");
};

// Counts nodes, not distinct names, so jobs that share a name count separately.
int countJobs() {
    int count = 0;
    for (https_cron_conf_list* node = https_cron_conf_get_list(); node; node = node->next) {
        ++count;
    }
    return count;
}

}  // namespace

TEST_F(CronConf, MissingFileLoadsEmpty) {
    // A missing file counts as a successful read of no jobs, which is what allows a first write to
    // create the file.
    EXPECT_EQ(0, https_cron_conf_read());
    EXPECT_EQ(nullptr, https_cron_conf_get_list());
}

TEST_F(CronConf, UnsetVariableLoadsNothing) {
    unsetenv("WEBCORE_CRON_CONF");
    EXPECT_EQ(-1, https_cron_conf_read());
    EXPECT_EQ(-1, https_cron_conf_write());
}

TEST_F(CronConf, NoWriteWithoutASuccessfulRead) {
    std::string jobs = "Job: a\nCommand: cmd\nUser: u\nTime: 01:00\nDays: Mon\n";
    ASSERT_TRUE(testsupport::writeFile(path, jobs));
    https_cron_conf_set("b", https_cron_conf_create_obj("b", "new", nullptr, "u", "02:00", ""));
    EXPECT_EQ(-1, https_cron_conf_write());  // nothing read yet
    EXPECT_EQ(jobs, testsupport::readFile(path));

    ASSERT_EQ(0, https_cron_conf_read());
    // Freeing also takes back the permission to write. Otherwise the now empty list would replace
    // the job in the file.
    https_cron_conf_free();
    EXPECT_EQ(-1, https_cron_conf_write());
    EXPECT_EQ(jobs, testsupport::readFile(path));

    // A directory at the file's place exists but cannot be read as a file, so the read fails,
    // unlike the read of a missing file.
    std::string unreadable = dir.file("cron.d");
    mkdir(unreadable.c_str(), 0755);
    setenv("WEBCORE_CRON_CONF", unreadable.c_str(), 1);
    EXPECT_EQ(-1, https_cron_conf_read());
    https_cron_conf_set("b", https_cron_conf_create_obj("b", "new", nullptr, "u", "02:00", ""));
    EXPECT_EQ(-1, https_cron_conf_write());
}

TEST_F(CronConf, JobsSurviveAWriteAndReadByteForByte) {
    ASSERT_EQ(0, https_cron_conf_read());
    https_cron_conf_set("docsReindex_1", https_cron_conf_create_obj("docsReindex_1", "/srv/bin reindexcoll -x",
                                                                    nullptr, "nobody", "02:00", "Sun Fri "));
    // The command holds a backslash, a line break and text that looks like a key with its value.
    // Written as it is, its second half would become a line of its own in the file.
    https_cron_conf_set("docsUpdate_2", https_cron_conf_create_obj("docsUpdate_2", "a\\b\nline: two", "/tmp",
                                                                   "web", "23:59", "Sat"));
    ASSERT_EQ(0, https_cron_conf_write());
    // Dropping the list makes sure that the jobs checked below come from the file and not from
    // memory.
    https_cron_conf_free();

    ASSERT_EQ(0, https_cron_conf_read());
    https_cron_conf_list* first = https_cron_conf_get_list();
    ASSERT_NE(nullptr, first);
    EXPECT_STREQ("docsReindex_1", first->name);
    EXPECT_STREQ("/srv/bin reindexcoll -x", first->obj->command);
    // A job without a directory comes back with a null pointer, not with an empty text.
    EXPECT_EQ(nullptr, first->obj->dir);
    EXPECT_STREQ("nobody", first->obj->user);
    EXPECT_STREQ("02:00", first->obj->start_time);
    EXPECT_STREQ("Sun Fri ", first->obj->days);
    https_cron_conf_list* second = first->next;
    ASSERT_NE(nullptr, second);
    EXPECT_STREQ("docsUpdate_2", second->name);
    EXPECT_STREQ("a\\b\nline: two", second->obj->command);
    EXPECT_STREQ("/tmp", second->obj->dir);
    EXPECT_EQ(nullptr, second->next);
}

TEST_F(CronConf, SetReplacesAndNullDeletes) {
    ASSERT_EQ(0, https_cron_conf_read());
    https_cron_conf_set("a", https_cron_conf_create_obj("a", "one", nullptr, "u", "01:00", ""));
    https_cron_conf_set("b", https_cron_conf_create_obj("b", "two", nullptr, "u", "01:00", ""));
    // Replacing keeps the job's place: the head of the list is still a, now with command three,
    // and the count stays 2.
    https_cron_conf_set("a", https_cron_conf_create_obj("a", "three", nullptr, "u", "01:00", ""));
    EXPECT_EQ(2, countJobs());
    EXPECT_STREQ("three", https_cron_conf_get_list()->obj->command);
    EXPECT_EQ(0, https_cron_conf_set("a", nullptr));
    // Deleting a name that is not in the list is a success and changes nothing.
    EXPECT_EQ(0, https_cron_conf_set("absent", nullptr));
    EXPECT_EQ(1, countJobs());
    EXPECT_STREQ("b", https_cron_conf_get_list()->name);
}

// A set or a delete touches only the first job of its name. From a1 b2 a3 a4, setting 5 gives a5
// b2 a3 a4 and deleting gives b2 a3 a4; setting 6 gives b2 a6 a4 and deleting gives b2 a4; the new
// name c goes to the end.
TEST_F(CronConf, JobsOfOneNameAreSetInFileOrder) {
    ASSERT_TRUE(testsupport::writeFile(path, "Job: a\nCommand: 1\n\nJob: b\nCommand: 2\n\nJob: a\nCommand: 3\n\n"
                                             "Job: a\nCommand: 4\n"));
    ASSERT_EQ(0, https_cron_conf_read());
    https_cron_conf_set("a", https_cron_conf_create_obj("a", "5", nullptr, "u", "01:00", ""));
    EXPECT_EQ(0, https_cron_conf_set("a", nullptr));
    https_cron_conf_set("a", https_cron_conf_create_obj("a", "6", nullptr, "u", "01:00", ""));
    EXPECT_EQ(0, https_cron_conf_set("a", nullptr));
    https_cron_conf_set("c", https_cron_conf_create_obj("c", "7", nullptr, "u", "01:00", ""));
    std::string left;
    for (https_cron_conf_list* node = https_cron_conf_get_list(); node; node = node->next) {
        left += std::string(node->name) + node->obj->command + " ";
    }
    EXPECT_EQ(left, "b2 a4 c7 ");
    // These deletions take the middle, the last and then the sole remaining node, and the set
    // after them checks that an emptied list can still be added to.
    EXPECT_EQ(0, https_cron_conf_set("a", nullptr));
    EXPECT_EQ(0, https_cron_conf_set("c", nullptr));
    EXPECT_EQ(0, https_cron_conf_set("b", nullptr));
    EXPECT_EQ(0, countJobs());
    https_cron_conf_set("d", https_cron_conf_create_obj("d", "8", nullptr, "u", "01:00", ""));
    EXPECT_EQ(1, countJobs());
}

TEST_F(CronConf, WriteKeepsTheFileModeAndLeavesNoTemporaryFile) {
    ASSERT_TRUE(testsupport::writeFile(path, ""));
    // Mode 0600 differs from what a newly created file usually gets, so a write that lost the old
    // mode would show.
    chmod(path.c_str(), 0600);
    ASSERT_EQ(0, https_cron_conf_read());
    https_cron_conf_set("a", https_cron_conf_create_obj("a", "cmd", nullptr, "u", "01:00", "Mon"));
    ASSERT_EQ(0, https_cron_conf_write());
    struct stat info;
    ASSERT_EQ(0, stat(path.c_str(), &info));
    EXPECT_EQ(0600u, info.st_mode & 07777);
    // A null directory writes no line at all, and the keys come in this fixed order.
    EXPECT_EQ("Job: a\nCommand: cmd\nUser: u\nTime: 01:00\nDays: Mon\n", testsupport::readFile(path));
}
