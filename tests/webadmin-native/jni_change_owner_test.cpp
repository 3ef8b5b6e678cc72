// MiscUtil.changeOwner from a real JVM: on a tree deeper than any path can name, and on
// a directory of root's that nobody could have moved to the name given.
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "jvm_driver.h"
#include "support/child_process.h"
#include "support/deep_tree.h"
#include "support/file_text.h"
#include "support/isolation.h"
#include "support/temp_dir.h"

namespace {

TEST(JniChangeOwner, ADeepTreeIsGivenAwayWholeWithoutFollowingItsLinks) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "ownership changes need root";
    }
    // Each level adds at least a slash and one character to the path, so 4000 levels come to 8000
    // bytes or more, past the 4096 of Linux's PATH_MAX: the tree's bottom cannot be reached by one
    // absolute name.
    constexpr int levels = 4000;
    testsupport::TempDir dir;
    const std::string tree = dir.file("tree");
    const std::string outside = dir.file("outside");
    ASSERT_EQ(mkdir(tree.c_str(), 0755), 0);
    ASSERT_EQ(mkdir(outside.c_str(), 0755), 0);
    ASSERT_TRUE(testsupport::writeFile(outside + "/file", "x"));
    bool made = testsupport::makeDeepTree(tree, levels, outside);
    JvmRun run = made ? runJava("changeOwner\tnobody\t" + tree + "\n") : JvmRun{};
    // The result is collected and the tree removed before the first check on them, because a
    // failing ASSERT returns from the test at once and would skip removeDeepTree.
    std::string left = testsupport::notOwnedBy(tree, levels, 65534);
    testsupport::removeDeepTree(tree);
    ASSERT_TRUE(made);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "=done\n");
    EXPECT_EQ(left, "");
    struct stat status;
    // The tree was made with outside as the target of its links; uid 0 on the directory and on its
    // file shows that the change of owner stopped at the links.
    for (const std::string& path : {outside, outside + "/file"}) {
        ASSERT_EQ(stat(path.c_str(), &status), 0);
        EXPECT_EQ(status.st_uid, 0u) << path;
    }
    expectNoJniWarnings(run);
}

/// A server root of the row's owner, group and mode; root's 0700 directory with a 0600 file at
/// https-web1, or, when nobody plants it, moved there by nobody in place of its own.
struct MovedInstanceCase {
    const char* what;
    uid_t owner;
    gid_t group;
    mode_t mode;
    bool nobodyPlants;
};

// The first two rows let nobody rename entries in the root, once as its owner and once through the
// group's write bit of 2775; in the third nobody has no write permission there, so what stands at
// https-web1 can only be root's doing.
const MovedInstanceCase kInstances[] = {
    {"nobody's server root", testsupport::NOBODY_UID, testsupport::NOGROUP_GID, 0755, true},
    {"root's server root of group nogroup, 2775", 0, testsupport::NOGROUP_GID, 02775, true},
    {"root's own server root, the ordinary call", 0, 0, 0755, false},
};

void makeInstance(const std::string& root, const MovedInstanceCase& row) {
    ASSERT_EQ(chown(root.c_str(), row.owner, row.group), 0);
    ASSERT_EQ(chmod(root.c_str(), row.mode), 0);
    const std::string made = root + (row.nobodyPlants ? "/private" : "/https-web1");
    ASSERT_EQ(mkdir(made.c_str(), 0700), 0);
    ASSERT_TRUE(testsupport::writeFile(made + "/file", "x"));
    ASSERT_EQ(chmod((made + "/file").c_str(), 0600), 0);
    if (row.nobodyPlants) {
        // Renaming within one parent takes write permission on that parent alone, so nobody can
        // put root's 0700 directory at https-web1 without being able to open it. The directory
        // nobody made there first is moved to own.
        auto moved = testsupport::runAsNobody("mkdir \"$1/https-web1\" && mv \"$1/https-web1\" \"$1/own\" && "
                                              "mv \"$1/private\" \"$1/https-web1\"",
                                              {root});
        ASSERT_EQ(moved.exitCode, 0) << moved.err;
    }
}

TEST(JniChangeOwner, ADirectoryOfRootsThatNobodyCouldHaveMovedIsNotGiven) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "ownership changes need root";
    }
    std::vector<std::unique_ptr<testsupport::TempDir>> roots;
    std::string calls;
    for (const MovedInstanceCase& row : kInstances) {
        SCOPED_TRACE(row.what);
        // The directories are kept until the test ends, since the single JVM starts only after
        // this loop and the checks come later still.
        roots.push_back(std::make_unique<testsupport::TempDir>());
        makeInstance(roots.back()->path(), row);
        calls += "changeOwner\tnobody\t" + roots.back()->file("https-web1") + "\n";
    }
    JvmRun run = runJava(calls, SECONDS_FOR_A_FEW_CALLS);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // The answer is done for refused calls too, so only the owners read below tell the rows apart.
    EXPECT_EQ(run.out, "=done\n=done\n=done\n");
    for (size_t i = 0; i < roots.size(); ++i) {
        SCOPED_TRACE(kInstances[i].what);
        const uid_t expected = kInstances[i].nobodyPlants ? 0 : testsupport::NOBODY_UID;
        const std::string instance = roots[i]->file("https-web1");
        struct stat status;
        for (const std::string& path : {instance, instance + "/file"}) {
            ASSERT_EQ(lstat(path.c_str(), &status), 0);
            EXPECT_EQ(status.st_uid, expected) << path;
        }
        // With mode 0600 only the owner gets in, so nobody's cat succeeds in the third row, where
        // the file was given away, and fails in the first two.
        auto read = testsupport::runAsNobody("cat \"$1\"", {instance + "/file"});
        EXPECT_EQ(read.exitCode == 0, !kInstances[i].nobodyPlants) << read.err;
    }
    expectNoJniWarnings(run);
}

}  // namespace
