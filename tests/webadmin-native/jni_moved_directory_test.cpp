// A directory of root's in nobody's server root, where nobody can move it about: root's
// JVM reads and rewrites no lock database below it.
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "jvm_driver.h"
#include "servers_user_root.h"
#include "support/file_text.h"
#include "support/temp_dir.h"

namespace {

using testing::EndsWith;
using testing::HasSubstr;
using testing::StartsWith;
using testsupport::readFile;
using testsupport::writeFile;

/// Root's own lock of /dav/a, which nobody must not learn or change.
const std::string ROOTS_LOCK = "/dav/a\t0\t4102444800\t0123456789abcdef0123456789abcdef\troot's owner\n";

using JniMovedDirectory = ServersUserRoot;

// Besides the text, owner and mode are compared, because a rewrite that puts a new file in the old
// one's place could keep the text and still change those.
void expectRootsFile(const std::string& path, const std::string& text) {
    EXPECT_EQ(readFile(path), text);
    struct stat status;
    ASSERT_EQ(stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, 0u);
    EXPECT_EQ(status.st_mode & 07777, 0600u);
}

TEST_F(JniMovedDirectory, RootsDirectoryThatNobodyCouldHaveMovedIsNotWalkedInto) {
    const std::string r = dir_.path();
    testsupport::TempDir roots;
    const struct {
        const char* what;
        std::string rootsDirectory;  ///< made by root, 0700, with root's 0600 locks.db; none when empty
        std::string plant;           ///< run by nobody with $1 the server root and $2 root's directory
        std::string db;
        const char* refusal;         ///< why the database is not read; none: it is read and rewritten
    } cases[] = {
        {"root's directory renamed by nobody into the place of its instance directory", r + "/roots",
         "mkdir \"$1/web1\" && printf '%s' \"$3\" > \"$1/web1/locks.db\" && mv \"$1/web1\" \"$1/web1.away\" && "
         "mv \"$2\" \"$1/web1\"",
         r + "/web1/locks.db", "Operation not permitted"},
        {"root's link in nobody's server root", roots.path(), "true", r + "/web2/locks.db",
         "Too many levels of symbolic links"},
        {"nobody's own tree all the way down", "", "mkdir \"$1/web3\" && printf '%s' \"$3\" > \"$1/web3/locks.db\"",
         r + "/web3/locks.db", nullptr},
    };
    // Root makes this link before the rows run, so the second row has nothing to plant and its
    // command is just true. The link is refused although root owns it, for it stands in a
    // directory where nobody may rename entries.
    ASSERT_EQ(symlink(roots.path().c_str(), dir_.file("web2").c_str()), 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // An empty name marks the last row, where the whole way down belongs to nobody and the
        // calls must work.
        if (!c.rootsDirectory.empty()) {
            makeRootsPrivateDirectory(c.rootsDirectory, "locks.db", ROOTS_LOCK);
        }
        // The planted database holds two locks, so that the last row can tell the expiry of /dav/a
        // from the loss of the whole file.
        asNobody(c.plant, {r, c.rootsDirectory, LOCK_OF_A + LOCK_OF_B});

        JvmRun run = runJava("getNativeLockInfo\t" + c.db + "\t/dav/a\nexpireLock\t" + c.db + "\t/dav/a\t<null>\n",
                             SECONDS_FOR_A_FEW_CALLS);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        if (c.refusal) {
            // A refused database gives null for the listing and false for the expiry, yet the JVM
            // carries on and exits with 0.
            EXPECT_EQ(run.out, "=null\n=false\n");
            EXPECT_THAT(run.err, HasSubstr("cannot read lock database " + c.db + ": " + c.refusal + "\n"));
            // Where the walk would have led: root's file.
            expectRootsFile(c.db, ROOTS_LOCK);
        } else {
            EXPECT_THAT(run.out, StartsWith("=url=/dav/a|owner=owner|lockscope=Exclusive|"));
            // Everything from the first line break on is compared, so the listing must be a single
            // line, that of the lock of /dav/a, with the expiry's true as the only answer after
            // it.
            EXPECT_EQ(run.out.substr(run.out.find('\n')), "\n=true\n");
            EXPECT_EQ(readFile(c.db), LOCK_OF_B);
        }
        expectNoJniWarnings(run);
    }
}

// Here root owns the server root, so its owner alone says nothing about who can rename entries in
// it; each row opens it to nobody by another permission.
TEST_F(JniMovedDirectory, RootsDirectoryIsNotWalkedIntoFromARootNobodyMayWrite) {
    const std::string r = dir_.path();
    const std::string db = r + "/web1/locks.db";
    const std::string conf = r + "/config/schedulerd.conf";
    const std::string rootsJobs = DOCS_JOB + "\n" + NEWS_JOB;
    const struct {
        const char* what;
        gid_t group;
        mode_t mode;
        // In the last row the mode 0755 gives nobody no write permission, and only this entry
        // does; a test of owner, group and mode bits alone would take that root for one nobody
        // cannot change. Null means no entry.
        const char* acl;
    } roots[] = {
        {"group nogroup, 2775", testsupport::NOGROUP_GID, 02775, nullptr},
        {"0777", 0, 0777, nullptr},
        {"0755, nobody writing through an ACL", 0, 0755, "user:nobody:rwx"},
    };
    // The path is the same for all rows, so it is set once, before the first JVM starts.
    setenv("WEBCORE_CRON_CONF", conf.c_str(), 1);
    for (const auto& root : roots) {
        SCOPED_TRACE(root.what);
        // These are the names the previous row left behind. With web1 still there the planting
        // mkdir would fail, and mv would put a directory inside an existing config instead of
        // giving it that name. In the first row there is nothing to remove, which is no error.
        for (const char* name : {"web1", "own", "config"}) {
            std::filesystem::remove_all(r + "/" + name);
        }
        giveRootToRootWritableByNobody(root.group, root.mode, root.acl);
        // Root's two directories are made under names of their own, and it is nobody who renames
        // them to web1 and config below; the refusals depend on nobody having been able to do so.
        makeRootsPrivateDirectory(r + "/roots", "locks.db", ROOTS_LOCK);
        makeRootsPrivateDirectory(r + "/rootsconf", "schedulerd.conf", rootsJobs);
        // nobody's own instance directory goes aside; root's take its name and "config".
        asNobody("mkdir \"$1/web1\" && printf '%s' \"$2\" > \"$1/web1/locks.db\" && mv \"$1/web1\" \"$1/own\" && "
                 "mv \"$1/roots\" \"$1/web1\" && mv \"$1/rootsconf\" \"$1/config\"",
                 {r, LOCK_OF_A + LOCK_OF_B});

        // The four calls share one JVM: two on root's database, one on root's schedule, and last a
        // listing of the database in own, which shows that an earlier refusal does not spoil later
        // calls.
        JvmRun run = runJava("getNativeLockInfo\t" + db + "\t/dav/a\nexpireLock\t" + db + "\t/dav/a\t<null>\n" +
                                 "removeCronEntries\tdocs\tweb1\ngetNativeLockInfo\t" + r + "/own/locks.db\t/dav/a\n",
                             SECONDS_FOR_A_FEW_CALLS);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        // nobody's own directory there is read as before.
        EXPECT_THAT(run.out, StartsWith("=null\n=false\n=done\n=url=/dav/a|owner=owner|lockscope=Exclusive|"));
        EXPECT_THAT(run.err, HasSubstr("cannot read lock database " + db + ": Operation not permitted\n"));
        // The schedule's refusal must be the last text on the error stream, so the fourth call,
        // which comes after it, has to succeed without a message.
        EXPECT_THAT(run.err, EndsWith(scheduleRefusal(conf, "Operation not permitted")));
        expectRootsFile(db, ROOTS_LOCK);
        expectRootsFile(conf, rootsJobs);
        expectNoJniWarnings(run);
    }
}

}  // namespace
