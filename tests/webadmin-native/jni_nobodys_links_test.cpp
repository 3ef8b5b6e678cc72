// The files of nobody's server root that root's JVM reads and rewrites, where
// nobody puts a link at a file or on the way to it, leading to root's files.
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "jvm_driver.h"
#include "servers_user_root.h"
#include "stats_header.h"
#include "support/file_text.h"
#include "support/temp_dir.h"

namespace {

using testsupport::readFile;
using testsupport::writeFile;

// Two directories face each other here: dir_, the server root where nobody plants links, and
// roots_, root's directory where they lead. The helpers come in pairs, one building the calls for
// a path and one the exact output expected when that path is refused.
class JniNobodysLinks : public ServersUserRoot {
protected:
    void SetUp() override {
        ServersUserRoot::SetUp();
        setenv("QRTH_SERVER_HOME", dir_.path().c_str(), 1);
        for (const auto& [name, text] : rootsFiles()) {
            ASSERT_TRUE(writeFile(roots_.file(name), text));
            // The mode is set explicitly because the checks after each row expect exactly 0600,
            // whatever the umask.
            ASSERT_EQ(chmod(roots_.file(name).c_str(), 0600), 0);
        }
    }

    /// Root's files in root's directory, where nobody's links lead.
    static std::vector<std::pair<std::string, std::string>> rootsFiles() {
        // The names are those the calls ask for, so a link in place of a directory leads to an
        // existing file: web2/locks.db would end at root's locks.db, and a walk that followed it
        // would list the lock of /dav/a instead of answering null.
        return {{"secret", "root:secret:1\n"},   {"locks.db", LOCK_OF_A},
                {"schedulerd.conf", DOCS_JOB},    {"stats.xml", "root's xml"},
                {"stats.dtd", "root's dtd"},      {"zktstats.web1", statsHeader(0, 0)}};
    }

    std::string lockCalls(const std::string& db) const {
        return "getNativeLockInfo\t" + db + "\t/dav/a\nexpireLock\t" + db + "\t/dav/a\t<null>\n";
    }
    // The listing writes the first two lines and the expiry the third. The rows compare the whole
    // error stream, so the order must be that of lockCalls.
    std::string lockErrors(const std::string& db, const std::string& reason) const {
        return "LOCK DB ERROR : cannot read lock database " + db + ": " + reason +
               "\nCould not get Lock Info for the url: /dav/a\n"
               "LOCK_DB_CLEAR, ERROR : cannot read lock database " + db + ": " + reason + "\n";
    }
    std::string statsCalls(const std::string& logs) const {
        return "writeStatsXml\t" + logs + "/stats.xml\tweb1\tstats.dtd\t" + roots_.path() + "\nwriteStatsDtd\t" +
               logs + "/stats.dtd\n";
    }
    // These lines belong to standard output, not to the error stream. The message has no line
    // break of its own, so the driver's answer =false lands on the same line; that is why no
    // separate answer line is expected.
    static std::string statsRefusals(const std::string& logs) {
        return "Could not open file " + logs + "/stats.xml for read/write=false\n"
               "Could not open file " + logs + "/stats.dtd for read/write=false\n";
    }

    testsupport::TempDir roots_;
};

// The system's text for ELOOP, expected alike for a link at the file and for one on the way to it.
constexpr char LOOP[] = "Too many levels of symbolic links";

TEST_F(JniNobodysLinks, AreFollowedNeitherAtAFileNorOnItsWay) {
    const std::string r = dir_.path();
    const std::string t = roots_.path();
    const struct {
        const char* what;
        std::string plant;  ///< run by nobody with $1 the server root and $2 root's directory
        std::string cronConf;
        std::string call;
        std::string out;
        std::string err;
        std::string link;  ///< still nobody's link afterwards
    } cases[] = {
        {"lock database at the file, in a set-group-ID directory",
         "mkdir -m 2755 \"$1/web1\" && ln -s \"$2/secret\" \"$1/web1/locks.db\"", cronPath(),
         lockCalls(r + "/web1/locks.db"), "=null\n=false\n", lockErrors(r + "/web1/locks.db", LOOP),
         r + "/web1/locks.db"},
        {"lock database on the way", "ln -s \"$2\" \"$1/web2\"", cronPath(), lockCalls(r + "/web2/locks.db"),
         "=null\n=false\n", lockErrors(r + "/web2/locks.db", LOOP), r + "/web2"},
        {"schedule configuration at the file",
         "mkdir \"$1/cron1\" && ln -s \"$2/schedulerd.conf\" \"$1/cron1/schedulerd.conf\"",
         r + "/cron1/schedulerd.conf", "removeCronEntries\tdocs\tweb1\n", "=done\n",
         scheduleRefusal(r + "/cron1/schedulerd.conf", LOOP), r + "/cron1/schedulerd.conf"},
        {"schedule configuration on the way", "ln -s \"$2\" \"$1/cron2\"", r + "/cron2/schedulerd.conf",
         "removeCronEntries\tdocs\tweb1\n", "=done\n", scheduleRefusal(r + "/cron2/schedulerd.conf", LOOP),
         r + "/cron2"},
        {"statistics files at the file",
         "mkdir \"$1/logs1\" && ln -s \"$2/stats.xml\" \"$1/logs1/stats.xml\" && "
         "ln -s \"$2/stats.dtd\" \"$1/logs1/stats.dtd\"",
         cronPath(), statsCalls(r + "/logs1"), statsRefusals(r + "/logs1"), "", r + "/logs1/stats.xml"},
        {"statistics files on the way", "ln -s \"$2\" \"$1/logs2\"", cronPath(), statsCalls(r + "/logs2"),
         statsRefusals(r + "/logs2"), "", r + "/logs2"},
    };
    // Each row plants under names of its own, such as web1 and web2, so nothing has to be cleared
    // away between rows.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        asNobody(c.plant, {r, t});
        // Set anew for each row before its JVM starts, since the schedule rows use different
        // paths; the other rows name the fixture's usual one.
        setenv("WEBCORE_CRON_CONF", c.cronConf.c_str(), 1);
        JvmRun run = runJava(c.call, SECONDS_FOR_A_FEW_CALLS);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, c.err);
        struct stat status;
        // It takes lstat to see the link itself, as stat would report root's file behind it. A
        // link replaced by a regular file, as a rewrite by rename would do, fails here.
        ASSERT_EQ(lstat(c.link.c_str(), &status), 0);
        EXPECT_TRUE(S_ISLNK(status.st_mode));
        // All of root's files are compared after every row, not just the link's target, so a
        // change is reported in the row that caused it.
        for (const auto& [name, text] : rootsFiles()) {
            ASSERT_EQ(lstat(roots_.file(name).c_str(), &status), 0) << name;
            EXPECT_EQ(status.st_uid, 0u) << name;
            EXPECT_EQ(status.st_mode & 07777, 0600u) << name;
            EXPECT_EQ(readFile(roots_.file(name)), text) << name;
        }
        expectNoJniWarnings(run);
    }
}

TEST_F(JniNobodysLinks, RootsOwnLinkOnTheWayIsFollowed) {
    // Nobody makes these files in its own server root, and the statistics files already hold old,
    // so the calls have to rewrite what exists and not just create it.
    asNobody("mkdir \"$1/web1\" && printf '%s' \"$2\" > \"$1/web1/locks.db\" && mkdir \"$1/logs\" && "
             "printf old > \"$1/logs/stats.xml\" && printf old > \"$1/logs/stats.dtd\"",
             {dir_.path(), LOCK_OF_A + LOCK_OF_B});
    // This link stands in root's directory, where nobody cannot put or replace it, unlike the
    // links of the test above; the way through it into nobody's server root is therefore open.
    ASSERT_EQ(symlink(dir_.path().c_str(), roots_.file("root").c_str()), 0);
    const std::string db = roots_.file("root/web1/locks.db");
    JvmRun run = runJava("expireLock\t" + db + "\t/dav/a\t<null>\n" + statsCalls(roots_.file("root/logs")),
                         SECONDS_FOR_A_FEW_CALLS);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "=true\n=true\n=true\n");
    // The results are read by their direct paths under dir_, which shows that the writes went
    // through the link: the lock of /dav/a is gone, the other is left, and both statistics files
    // have new text.
    EXPECT_EQ(readFile(dir_.file("web1/locks.db")), LOCK_OF_B);
    EXPECT_NE(readFile(dir_.file("logs/stats.xml")).find("<stats version=\"1\">"), std::string::npos);
    EXPECT_NE(readFile(dir_.file("logs/stats.dtd")).find("<!ELEMENT stats"), std::string::npos);
    expectNoJniWarnings(run);
}

}  // namespace
