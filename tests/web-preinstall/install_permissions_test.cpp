/*
 * Runs chmodConfigDir on a tree with links leading out of it and on one holding a FIFO. It returns
 * 0 after setting directories to 0700 and files to 0600, or -1 when it meets something else or the
 * path is missing.
 */
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "file_modes.h"
#include "support/file_text.h"
#include "support/temp_dir.h"
#include "web-preinstall/install_permissions.h"

namespace {

using testsupport::TempDir;
using testsupport::writeFile;

TEST(ChmodConfigDir, MakesTheTreePrivateButLeavesLinkTargetsAlone) {
    TempDir dir;
    std::string config = dir.file("config");
    ASSERT_EQ(mkdir(config.c_str(), 0755), 0);
    ASSERT_EQ(mkdir((config + "/sub").c_str(), 0777), 0);
    ASSERT_TRUE(writeFile(config + "/sub/obj.conf", "x"));
    ASSERT_TRUE(writeFile(dir.file("outside"), "x"));
    ASSERT_EQ(mkdir(dir.file("outsideDir").c_str(), 0755), 0);
    ASSERT_EQ(chmod(dir.file("outside").c_str(), 0644), 0);
    // chmod follows links, so applying it to every entry by name would turn "outside" into 0600
    // and "outsideDir" into 0700.
    ASSERT_EQ(symlink(dir.file("outside").c_str(), (config + "/fileLink").c_str()), 0);
    ASSERT_EQ(symlink(dir.file("outsideDir").c_str(), (config + "/dirLink").c_str()), 0);

    EXPECT_EQ(chmodConfigDir(config.c_str()), 0);
    EXPECT_EQ(modeOf(config), 0700u);
    EXPECT_EQ(modeOf(config + "/sub"), 0700u);
    EXPECT_EQ(modeOf(config + "/sub/obj.conf"), 0600u);
    EXPECT_EQ(modeOf(dir.file("outside")), 0644u);
    EXPECT_EQ(modeOf(dir.file("outsideDir")), 0755u);
}

TEST(ChmodConfigDir, StopsAtOtherKindsOfEntries) {
    TempDir dir;
    ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0644), 0);
    // A FIFO is neither a file nor a directory to make private: the call fails and leaves its mode
    // as it was.
    EXPECT_EQ(chmodConfigDir(dir.path().c_str()), -1);
    EXPECT_EQ(chmodConfigDir(dir.file("missing").c_str()), -1);
    EXPECT_EQ(modeOf(dir.file("fifo")), 0644u);
}

}  // namespace
