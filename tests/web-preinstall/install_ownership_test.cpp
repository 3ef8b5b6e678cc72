/*
 * Checks chownDir, chownFile and httpconf_checkuser against real owners on disk. Most tests run as
 * root and give files to nobody, then verify two sides: what lies inside the tree changed hands,
 * and what is only reachable through links did not. Calls that need a private /tmp, a low
 * descriptor limit or another user run in a child process, so the test process keeps its own
 * state; the child prints each message in brackets, and "[]" means success.
 */
#include <cstdio>
#include <dirent.h>
#include <string>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/child_process.h"
#include "support/deep_tree.h"
#include "support/file_text.h"
#include "support/isolation.h"
#include "support/temp_dir.h"
#include "web-preinstall/install_ownership.h"

namespace {

using testsupport::runInChild;
using testsupport::TempDir;
using testsupport::writeFile;

// Tests name the user as "nobody" but compare with these numbers, so the machine's accounts must
// map nobody to 65534:65534.
constexpr uid_t NOBODY = 65534;
constexpr gid_t NOGROUP = 65534;

// lstat makes a link report its own owner and not its target's, which the link tests rely on. The
// result looks like "0:0", or "missing" when the path can't be read.
std::string ownerOf(const std::string& path) {
    struct stat status;
    if (lstat(path.c_str(), &status) != 0) {
        return "missing";
    }
    return std::to_string(status.st_uid) + ":" + std::to_string(status.st_gid);
}

// Null is the functions' success value; as "" it can be compared and printed.
std::string text(const char* message) {
    return message ? message : "";
}

// Skipping in SetUp keeps the test body from running, so tests of this fixture may assume that
// they are root.
class OwnershipTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (geteuid() != 0) {
            GTEST_SKIP() << "ownership changes need root";
        }
    }
};

TEST_F(OwnershipTest, ChownDirChangesLinksNotTheirTargets) {
    TempDir dir;
    std::string tree = dir.file("tree");
    ASSERT_EQ(mkdir(tree.c_str(), 0755), 0);
    ASSERT_EQ(mkdir((tree + "/sub").c_str(), 0755), 0);
    ASSERT_TRUE(writeFile(tree + "/sub/file", "x"));
    ASSERT_TRUE(writeFile(dir.file("outside"), "x"));
    ASSERT_EQ(mkdir(dir.file("outsideDir").c_str(), 0755), 0);
    // One link to a file and one to a directory, at different depths. The links themselves must
    // change owner while both targets stay root's.
    ASSERT_EQ(symlink(dir.file("outside").c_str(), (tree + "/fileLink").c_str()), 0);
    ASSERT_EQ(symlink(dir.file("outsideDir").c_str(), (tree + "/sub/dirLink").c_str()), 0);
    // These two names straddle the walk's length limit: the one of 128 characters is changed, the
    // one of 129 is left to root. The call still returns success, so a skipped name is not
    // reported.
    std::string longName = tree + "/" + std::string(129, 'n');
    std::string longestName = tree + "/" + std::string(128, 'n');
    ASSERT_TRUE(writeFile(longName, "x"));
    ASSERT_TRUE(writeFile(longestName, "x"));

    EXPECT_EQ(text(chownDir("nobody", (tree + "/").c_str())), "");
    const std::string given = std::to_string(NOBODY) + ":" + std::to_string(NOGROUP);
    for (const char* inside : {"", "/sub", "/sub/file", "/fileLink", "/sub/dirLink"}) {
        EXPECT_EQ(ownerOf(tree + inside), given) << inside;
    }
    EXPECT_EQ(ownerOf(longestName), given);
    EXPECT_EQ(ownerOf(longName), "0:0");
    EXPECT_EQ(ownerOf(dir.file("outside")), "0:0");
    EXPECT_EQ(ownerOf(dir.file("outsideDir")), "0:0");
}

TEST_F(OwnershipTest, ChownGoesThroughNoLinkedParentAndLeavesHardLinkedFiles) {
    TempDir dir;
    const std::string given = std::to_string(NOBODY) + ":" + std::to_string(NOGROUP);
    // Outside files: a tree reached only through a linked parent, and a file
    // that the given tree holds a second name of.
    ASSERT_EQ(mkdir(dir.file("real").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(dir.file("real/tree").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(dir.file("real/tree/sub").c_str(), 0755), 0);
    ASSERT_TRUE(writeFile(dir.file("real/tree/sub/file"), "x"));
    ASSERT_EQ(symlink(dir.file("real").c_str(), dir.file("link").c_str()), 0);
    ASSERT_TRUE(writeFile(dir.file("secret"), "x"));
    ASSERT_EQ(mkdir(dir.file("tree").c_str(), 0755), 0);
    ASSERT_TRUE(writeFile(dir.file("tree/own"), "x"));
    // Both names share one inode, so changing the owner of "tree/hard" would give away "secret"
    // outside the tree.
    ASSERT_EQ(link(dir.file("secret").c_str(), dir.file("tree/hard").c_str()), 0);

    // Each path passes through "link" before its last part, once after a "..". The refusal reads
    // "Not a directory" because the link is not taken for the directory it points at. A trailing
    // slash is dropped from the path in the message.
    const struct {
        std::string path;
        std::string message;
    } walks[] = {
        {dir.file("link/tree"), "Could not change ownership of " + dir.file("link/tree") + " (Not a directory)..."},
        {dir.file("link/tree/sub/"), "Could not change ownership of " + dir.file("link/tree/sub") +
                                         " (Not a directory)..."},
        {dir.file("real/../link/tree"), "Could not change ownership of " + dir.file("real/../link/tree") +
                                            " (Not a directory)..."},
    };
    for (const auto& walk : walks) {
        EXPECT_EQ(text(chownDir("nobody", walk.path.c_str())), walk.message);
    }
    EXPECT_EQ(text(chownFile("nobody", dir.file("link/tree/sub/file").c_str())),
              "Could not change ownership of " + dir.file("link/tree/sub/file") + " (Not a directory)...");
    // Every level behind the link is checked, since a walk could have changed some of them before
    // it failed.
    for (const char* inside : {"real", "real/tree", "real/tree/sub", "real/tree/sub/file"}) {
        EXPECT_EQ(ownerOf(dir.file(inside)), "0:0") << inside;
    }

    // The refused entry is reported, but "own" and the tree itself must still be changed. An error
    // from chownDir therefore doesn't mean that nothing happened.
    EXPECT_EQ(text(chownDir("nobody", dir.file("tree").c_str())),
              "Could not change ownership of " + dir.file("tree/hard") + " (Too many links)...");
    EXPECT_EQ(ownerOf(dir.file("secret")), "0:0");
    EXPECT_EQ(ownerOf(dir.file("tree/own")), given);
    EXPECT_EQ(ownerOf(dir.file("tree")), given);
    EXPECT_EQ(text(chownFile("nobody", dir.file("tree/hard").c_str())),
              "Could not change ownership of " + dir.file("tree/hard") + " (Too many links)...");
    EXPECT_EQ(ownerOf(dir.file("secret")), "0:0");
}

TEST_F(OwnershipTest, RootsDirectoryInOneNobodyMayRenameInIsRefused) {
    // Two ways in which nobody can rename entries of the parent directory: by owning it, or
    // through group write permission, as in 02775. Whoever can do that could swap the instance for
    // something else while root works on it.
    const struct {
        const char* what;
        uid_t owner;
        gid_t group;
        mode_t mode;
    } holders[] = {
        {"nobody's", NOBODY, NOGROUP, 0755},
        {"root's of group nogroup, 2775", 0, NOGROUP, 02775},
    };
    for (const auto& holder : holders) {
        SCOPED_TRACE(holder.what);
        TempDir dir;
        const std::string instance = dir.file("https-web1");
        ASSERT_EQ(chown(dir.path().c_str(), holder.owner, holder.group), 0);
        ASSERT_EQ(chmod(dir.path().c_str(), holder.mode), 0);
        ASSERT_EQ(mkdir(instance.c_str(), 0700), 0);
        ASSERT_TRUE(writeFile(instance + "/file", "x"));
        const std::string refused = " (Operation not permitted)...";
        EXPECT_EQ(text(chownDir("nobody", instance.c_str())), "Could not change ownership of " + instance + refused);
        EXPECT_EQ(text(chownFile("nobody", instance.c_str())), "Could not change ownership of " + instance + refused);
        // The file's own parent belongs to root with mode 0700, yet the call is refused because of
        // the directory above that. The check covers more of the path than the last directory.
        EXPECT_EQ(text(chownFile("nobody", (instance + "/file").c_str())),
                  "Could not change ownership of " + instance + "/file" + refused);
        // Still root's (of the holder's group when that is set-group-ID).
        EXPECT_EQ(ownerOf(instance).substr(0, 2), "0:");
        EXPECT_EQ(ownerOf(instance + "/file").substr(0, 2), "0:");
    }
}

TEST_F(OwnershipTest, ChownDirWalksATreeDeeperThanItsHandleLimit) {
    constexpr int levels = 2000;
    TempDir dir;
    const std::string tree = dir.file("tree");
    ASSERT_EQ(mkdir(tree.c_str(), 0755), 0);
    ASSERT_EQ(mkdir(dir.file("outside").c_str(), 0755), 0);
    ASSERT_TRUE(writeFile(dir.file("outside/file"), "x"));
    // The result is kept and tested in the child instead of asserted here, so that a half-built
    // tree still reaches removeDeepTree.
    bool made = testsupport::makeDeepTree(tree, levels, dir.file("outside"));
    auto result = runInChild([&] {
        // With 32 descriptors, a walk that held one open for each level would fail long before
        // level 2000. The limit applies to a whole process, hence the child.
        struct rlimit few = {32, 32};
        if (!made || setrlimit(RLIMIT_NOFILE, &few) != 0) {
            return 1;
        }
        printf("[%s]", text(chownDir("nobody", tree.c_str())).c_str());
        return 0;
    });
    // Ownership has to be collected before the tree is removed; the expectations come after the
    // cleanup.
    std::string left = testsupport::notOwnedBy(tree, levels, NOBODY);
    testsupport::removeDeepTree(tree);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, "[]");
    EXPECT_EQ(left, "");
    EXPECT_EQ(ownerOf(dir.file("outside")), "0:0");
    EXPECT_EQ(ownerOf(dir.file("outside/file")), "0:0");
}

TEST_F(OwnershipTest, ChownDirReportsUnknownUsersAndFailedWalks) {
    TempDir dir;
    EXPECT_EQ(text(chownDir("no-such-user-here", dir.path().c_str())),
              "Could not get system info about user no-such-user-here");
    // Relative paths are refused outright with "Invalid argument", before it matters whether they
    // exist.
    EXPECT_EQ(text(chownDir("nobody", "relative/path")),
              "Could not change ownership of relative/path (Invalid argument)...");
    EXPECT_EQ(text(chownDir("nobody", dir.file("missing").c_str())),
              "Could not change ownership of " + dir.file("missing") + " (No such file or directory)...");
}

TEST_F(OwnershipTest, ChownFileChangesAPlantedLinkItself) {
    TempDir dir;
    ASSERT_TRUE(writeFile(dir.file("target"), "x"));
    ASSERT_EQ(symlink(dir.file("target").c_str(), dir.file("link").c_str()), 0);
    // Success here concerns the link alone: its owner becomes nobody, and the target stays with
    // root.
    EXPECT_EQ(text(chownFile("nobody", dir.file("link").c_str())), "");
    EXPECT_EQ(ownerOf(dir.file("link")), std::to_string(NOBODY) + ":" + std::to_string(NOGROUP));
    EXPECT_EQ(ownerOf(dir.file("target")), "0:0");
    EXPECT_EQ(text(chownFile("nobody", dir.file("missing").c_str())),
              "Could not change ownership of " + dir.file("missing") + " (No such file or directory)...");
    EXPECT_EQ(text(chownFile("no-such-user-here", dir.file("target").c_str())),
              "Could not get system info about user no-such-user-here");
}

TEST_F(OwnershipTest, CheckUserProbesInAPrivateDirectoryItRemoves) {
    if (!testsupport::namespacesAvailable()) {
        GTEST_SKIP() << "no private mounts here";
    }
    auto result = runInChild([] {
        // The empty tmpfs hides the machine's /tmp from this child only, so anything listed below
        // was left by the two calls. Mode 1777 is the usual one for /tmp.
        if (!testsupport::enterPrivateMountNamespace() || mount("none", "/tmp", "tmpfs", 0, "mode=1777") != 0) {
            return 1;
        }
        printf("[%s]", text(httpconf_checkuser("nobody")).c_str());
        printf("[%s]", text(httpconf_checkuser("no-such-user-here")).c_str());
        DIR* tmp = opendir("/tmp");
        while (const struct dirent* entry = readdir(tmp)) {
            if (entry->d_name[0] != '.') {
                printf(" left %s", entry->d_name);
            }
        }
        closedir(tmp);
        return 0;
    });
    EXPECT_EQ(result.exitCode, 0);
    // Any leftover would add " left" and its name after the second bracket and break the
    // comparison.
    EXPECT_EQ(result.out, "[][The server can't find user no-such-user-here, please create it.]");
}

// Uses no fixture, so it runs for ordinary users as well as for root.
TEST(OwnershipAsUser, NothingChangesWhenNotRoot) {
    TempDir dir;
    ASSERT_TRUE(writeFile(dir.file("file"), "x"));
    // Opens the directory to everyone, so that the child can still reach the file after it has
    // become nobody.
    ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
    // The owner depends on who runs the tests, so it is recorded instead of assumed to be root.
    std::string before = ownerOf(dir.file("file"));
    auto result = runInChild([&] {
        if (geteuid() == 0 && !testsupport::becomeNobody()) {
            return 1;
        }
        // Without root, both ownership calls return success and change nothing, so an empty
        // message is no proof of a new owner. The user check still reports an unknown name.
        printf("[%s]", text(chownDir("root", dir.path().c_str())).c_str());
        printf("[%s]", text(chownFile("root", dir.file("file").c_str())).c_str());
        printf("[%s]", text(httpconf_checkuser("root")).c_str());
        printf("[%s]", text(httpconf_checkuser("no-such-user-here")).c_str());
        return 0;
    });
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, "[][][][The server can't find user no-such-user-here, please create it.]");
    EXPECT_EQ(ownerOf(dir.file("file")), before);
}

}  // namespace
