/*
 * Builds pairs of nested directories with chosen owners, modes and ACLs and checks when a walk by
 * path agrees to enter the inner one. The first test asks about the pair directly through two
 * descriptors and then by path, and both answers must match the table row. The second puts a link
 * of root's in such a directory and checks whether it is followed. Both need root, because they
 * give directories to other users, and are skipped without it.
 */
#include "foundation/reached_directory.h"

#include "support/child_process.h"
#include "support/isolation.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using testsupport::NOBODY_UID;
using testsupport::NOGROUP_GID;

namespace {

// The holder is the outer directory and the entered one lies in it. The entered directory has mode
// 0755 in each row, so its owner is what varies.
struct TransitionCase {
    const char* name;
    uid_t holderOwner;
    gid_t holderGroup;
    mode_t holderMode;
    const char* holderAcl;  // setfacl -m entry, or nullptr
    uid_t enteredOwner;
    bool unsafe;
};

// A row is unsafe when the entered directory is root's and another user may rename entries of the
// holder, by owning it, by a group or other write bit, or by an ACL entry. The sticky bit lifts
// this, so 01777 passes where 0777 does not, and group write for root's own group does no harm.
const TransitionCase kTransitions[] = {
    {"root's 0755 into root's", 0, 0, 0755, nullptr, 0, false},
    {"root's 0775 of nogroup into root's", 0, NOGROUP_GID, 0775, nullptr, 0, true},
    {"root's 2775 of nogroup into root's", 0, NOGROUP_GID, 02775, nullptr, 0, true},
    {"root's 0777 into root's", 0, 0, 0777, nullptr, 0, true},
    {"root's 0757 of nogroup into root's", 0, NOGROUP_GID, 0757, nullptr, 0, true},
    {"root's 1777 into root's", 0, 0, 01777, nullptr, 0, false},
    {"root's 0755 with nobody's ACL write into root's", 0, 0, 0755, "user:nobody:rwx", 0, true},
    {"root's 0755 with nogroup's ACL write into root's", 0, 0, 0755, "group:nogroup:rwx", 0, true},
    {"root's 0775 of root's group into root's", 0, 0, 0775, nullptr, 0, false},
    {"root's 0775 of nogroup into nobody's", 0, NOGROUP_GID, 0775, nullptr, NOBODY_UID, false},
    {"root's 0777 into nobody's", 0, 0, 0777, nullptr, NOBODY_UID, false},
    {"nobody's 0755 into root's", NOBODY_UID, NOGROUP_GID, 0755, nullptr, 0, true},
    {"nobody's 0755 into nobody's", NOBODY_UID, NOGROUP_GID, 0755, nullptr, NOBODY_UID, false},
};

bool prepareDirectory(const std::string& path, uid_t owner, gid_t group, mode_t mode, const char* acl) {
    // The umask can take bits from the mode given to mkdir, so chmod sets the exact one, including
    // the setgid and sticky bits.
    if (mkdir(path.c_str(), 0700) != 0 || chown(path.c_str(), owner, group) != 0 || chmod(path.c_str(), mode) != 0) {
        return false;
    }
    // The ACL entry comes after chmod, because a chmod to 0755 on a directory with an ACL would
    // cut its mask to r-x and cancel the write permission.
    return !acl || testsupport::runCommand({"setfacl", "-m", acl, path}).exitCode == 0;
}

}  // namespace

TEST(ReachedDirectory, AWalkEntersNoDirectoryOfRootsFromOneAnotherUserMayRename) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "the cases need directories of other users";
    }
    for (const TransitionCase& row : kTransitions) {
        SCOPED_TRACE(row.name);
        testsupport::TempDir scratch;
        std::string holder = scratch.file("holder");
        std::string entered = holder + "/entered";
        ASSERT_TRUE(prepareDirectory(holder, row.holderOwner, row.holderGroup, row.holderMode, row.holderAcl));
        ASSERT_TRUE(prepareDirectory(entered, row.enteredOwner, 0, 0755, nullptr));

        UniqueFd holderFd(open(holder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        UniqueFd enteredFd(open(entered.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        EXPECT_EQ(unsafeTransitionAt(holderFd.get(), enteredFd.get()), row.unsafe);

        // Cleared so that the EPERM expected below can only come from the walk.
        errno = 0;
        UniqueFd reached = reachDirectory(entered + "/.");
        EXPECT_EQ(reached.valid(), !row.unsafe);
        if (row.unsafe) {
            EXPECT_EQ(errno, EPERM);
        }
    }
}

// root's link to root's private directory, standing in root's directory: followed only where
// no other user may rename it there from elsewhere.
TEST(ReachedDirectory, RootsLinkIsFollowedOnlyWhereNoOtherUserMayRenameIt) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "the cases need directories of other users";
    }
    const struct {
        const char* name;
        gid_t group;
        mode_t mode;
        const char* acl;
        bool followed;
    } cases[] = {
        {"0755", 0, 0755, nullptr, true},
        {"1777", 0, 01777, nullptr, true},
        {"2775 of nogroup", NOGROUP_GID, 02775, nullptr, false},
        {"0777", 0, 0777, nullptr, false},
        {"0755 with nobody's ACL write", 0, 0755, "user:nobody:rwx", false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        testsupport::TempDir scratch;
        std::string holder = scratch.file("holder");
        ASSERT_TRUE(prepareDirectory(scratch.file("private"), 0, 0, 0700, nullptr));
        ASSERT_TRUE(prepareDirectory(holder, 0, row.group, row.mode, row.acl));
        ASSERT_EQ(symlink(scratch.file("private").c_str(), (holder + "/link").c_str()), 0);

        errno = 0;
        EXPECT_EQ(reachDirectory(holder + "/link").valid(), row.followed);
        ReachedName reached;
        // Reaching the file succeeds either way, and the name tells the cases apart: "private" is
        // the link's target, "link" the link itself left unfollowed.
        ASSERT_TRUE(reachFile(holder + "/link", reached));
        EXPECT_EQ(reached.name, row.followed ? "private" : "link");
    }
}
