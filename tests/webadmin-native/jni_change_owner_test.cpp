// MiscUtil.changeOwner from a real JVM on a tree deeper than any path can name.
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "jvm_driver.h"
#include "support/deep_tree.h"
#include "support/file_text.h"
#include "support/temp_dir.h"

namespace {

TEST(JniChangeOwner, ADeepTreeIsGivenAwayWholeWithoutFollowingItsLinks) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "ownership changes need root";
    }
    constexpr int levels = 4000;
    testsupport::TempDir dir;
    const std::string tree = dir.file("tree");
    const std::string outside = dir.file("outside");
    ASSERT_EQ(mkdir(tree.c_str(), 0755), 0);
    ASSERT_EQ(mkdir(outside.c_str(), 0755), 0);
    ASSERT_TRUE(testsupport::writeFile(outside + "/file", "x"));
    bool made = testsupport::makeDeepTree(tree, levels, outside);
    JvmRun run = made ? runJava("changeOwner\tnobody\t" + tree + "\n") : JvmRun{};
    std::string left = testsupport::notOwnedBy(tree, levels, 65534);
    testsupport::removeDeepTree(tree);
    ASSERT_TRUE(made);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "=done\n");
    EXPECT_EQ(left, "");
    struct stat status;
    for (const std::string& path : {outside, outside + "/file"}) {
        ASSERT_EQ(stat(path.c_str(), &status), 0);
        EXPECT_EQ(status.st_uid, 0u) << path;
    }
    expectNoJniWarnings(run);
}

}  // namespace
