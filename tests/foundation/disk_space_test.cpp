/*
 * Checks the free space reported for a path, in units of 1,024 bytes. To know the answer
 * beforehand, the helper mounts an empty tmpfs of a chosen size and asks for its free space; tests
 * that need this are skipped where mount namespaces are refused.
 */
#include <cstdio>
#include <string>
#include <sys/mount.h>

#include <gtest/gtest.h>

#include "foundation/disk_space.h"
#include "support/child_process.h"
#include "support/isolation.h"
#include "support/temp_dir.h"

namespace {

/// freeDiskKB of an empty memory file system of the given size, mounted in a private namespace.
std::string freeKBOfTmpfs(const std::string& size) {
    testsupport::TempDir mountPoint;
    // Mounting happens in a child, so the namespace and the mount vanish with it and the test
    // process keeps its own view. The number comes back through the child's standard output.
    auto result = testsupport::runInChild([&] {
        std::string options = "size=" + size;
        if (!testsupport::enterPrivateMountNamespace() ||
            mount("none", mountPoint.path().c_str(), "tmpfs", 0, options.c_str()) != 0) {
            return 1;
        }
        printf("%lld", freeDiskKB(mountPoint.path().c_str()));
        return 0;
    });
    EXPECT_EQ(result.exitCode, 0) << "mounting tmpfs failed";
    return result.out;
}

}  // namespace

TEST(FreeDiskKB, CountsAvailableBlocksInKB) {
    if (!testsupport::namespacesAvailable()) {
        GTEST_SKIP() << "private mount namespaces are refused here";
    }
    // 1,000 blocks of 4,096 bytes
    EXPECT_EQ(freeKBOfTmpfs("4096000"), "4000");
}

TEST(FreeDiskKB, MoreThanTwoTiBDoNotOverflow) {
    if (!testsupport::namespacesAvailable()) {
        GTEST_SKIP() << "private mount namespaces are refused here";
    }
    // 3 TiB are 3 * 2^40 bytes, or 3,221,225,472 KB, more than a signed 32-bit integer can hold.
    EXPECT_EQ(freeKBOfTmpfs("3T"), std::to_string(3LL << 30));
}

TEST(FreeDiskKB, UnknownPathGivesMinusOne) {
    EXPECT_EQ(freeDiskKB("/no/such/path/here"), -1);
    EXPECT_EQ(freeDiskKB(nullptr), -1);
    EXPECT_GT(freeDiskKB("/"), 0);
}
