// The lock database and the schedule configuration in nobody's server root,
// rewritten by root's JVM: the web server's user keeps them.
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "jvm_driver.h"
#include "servers_user_root.h"
#include "support/file_text.h"

namespace {

using JniRewrittenFile = ServersUserRoot;

// Each case plants a file as nobody, lets one JVM call rewrite it, then compares output, remaining
// text, owner, group and mode. In the cases with 04755 and 06755 the set-id bits must be gone
// afterwards, so both end as 0755.
TEST_F(JniRewrittenFile, KeepsTheOwnerOfTheFileItReplacesAndNoSetIdBit) {
    const std::string db = dir_.file("web1/locks.db");
    const struct {
        std::string file;
        std::string text;
        mode_t mode;
        std::string call;
        std::string out;
        std::string left;
    } cases[] = {
        {db, LOCK_OF_A + LOCK_OF_B, 0644, "expireLock\t" + db + "\t/dav/a\t<null>\n", "=true\n", LOCK_OF_B},
        {db, LOCK_OF_A + LOCK_OF_B, 04755, "expireLock\t" + db + "\t/dav/b\t<null>\n", "=true\n", LOCK_OF_A},
        {cronPath(), DOCS_JOB + "\n" + NEWS_JOB, 0640, "removeCronEntries\tdocs\tweb1\n", "=done\n", NEWS_JOB},
        {cronPath(), DOCS_JOB + "\n" + NEWS_JOB, 06755, "removeCronEntries\tdocs\tweb1\n", "=done\n", NEWS_JOB},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        char mode[8];
        snprintf(mode, sizeof mode, "%o", c.mode);
        // Nobody creates the file, so it starts with nobody's owner and group. Later cases reuse
        // the same path, and the redirection and chmod work only while nobody still owns it.
        asNobody("mkdir -p \"$(dirname \"$1\")\" && printf '%s' \"$2\" > \"$1\" && chmod \"$3\" \"$1\"",
                 {c.file, c.text, mode});
        JvmRun run = runJava(c.call, SECONDS_FOR_A_FEW_CALLS);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(testsupport::readFile(c.file), c.left);
        struct stat status;
        // lstat looks at the name itself, so a link left in the file's place would not pass for
        // it.
        ASSERT_EQ(lstat(c.file.c_str(), &status), 0);
        EXPECT_EQ(status.st_uid, testsupport::NOBODY_UID);
        EXPECT_EQ(status.st_gid, testsupport::NOGROUP_GID);
        // The mask 07777 keeps set-id bits on the actual side, so a surviving 04000 fails against
        // c.mode & 0777.
        EXPECT_EQ(status.st_mode & 07777, c.mode & 0777);
        // The web server goes on recording locks and jobs.
        EXPECT_EQ(testsupport::runAsNobody("printf 'more\\n' >> \"$1\"", {c.file}).exitCode, 0);
        EXPECT_EQ(testsupport::readFile(c.file), c.left + "more\n");
        expectNoJniWarnings(run);
    }
}

}  // namespace
