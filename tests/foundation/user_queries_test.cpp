/*
 * Checks whether a process may run as a given user and group, and which names it reports for
 * itself. Most cases run in a child process, because they replace the account files, mount a new
 * /tmp or drop root, and none of that may reach the test program. The child prints what it saw and
 * the parent compares the text. An exit code other than 0 means that the setup failed, which keeps
 * it apart from a wrong answer. The tests expect to be started as root.
 */
#include <cstdio>
#include <dirent.h>
#include <set>
#include <vector>
#include <cstdlib>
#include <fcntl.h>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "foundation/user_queries.h"
#include "support/child_process.h"
#include "support/file_text.h"
#include "support/isolation.h"
#include "returned_text.h"

namespace {

using foundationtest::text;

using testsupport::runInChild;

// FIXTURES_DIR must be set, since a std::string cannot be made from a null pointer.
std::string fixture(const char* name) {
    return std::string(getenv("FIXTURES_DIR")) + "/foundation/" + name;
}

/// Makes the fixture users and groups the system's ones (in a private mount namespace).
bool useFixtureUsers() {
    // The namespace has to come first, or the mounts would cover the account files of the whole
    // system. A failed step stops the ones after it.
    return testsupport::enterPrivateMountNamespace() && testsupport::bindMount(fixture("passwd"), "/etc/passwd") &&
           testsupport::bindMount(fixture("group"), "/etc/group");
}

/// A fresh empty /tmp of this process's own.
bool useEmptyTmp(unsigned long flags = 0) {
    // Call it only after entering a private mount namespace, for the same reason. MS_RDONLY as
    // flags gives a /tmp in which no file can be created.
    return mount("none", "/tmp", "tmpfs", flags, "mode=1777") == 0;
}

// The user is a name, a number in text form or null, and expected is the code that checkRunAsUser
// returns for it.
struct UserCase {
    const char* user;
    int expected;
};

struct GroupCase {
    const char* user;
    const char* group;
    int expected;
};

/// Runs the checks in a child with the fixture users, as root or as nobody;
/// the failing cases come back on standard output.
std::string failingCases(bool asNobody, const std::vector<UserCase>& users, const std::vector<GroupCase>& groups) {
    auto result = runInChild([&] {
        // Becoming nobody comes last, because the mounts need root's rights.
        if (!useFixtureUsers() || (asNobody && !testsupport::becomeNobody())) {
            return 1;
        }
        for (const UserCase& c : users) {
            int code = checkRunAsUser(c.user);
            if (code != c.expected) {
                printf("checkRunAsUser(%s) = %d, expected %d\n", c.user ? c.user : "(null)", code, c.expected);
            }
        }
        for (const GroupCase& c : groups) {
            int code = checkRunAsUserGroup(c.user, c.group);
            if (code != c.expected) {
                printf("checkRunAsUserGroup(%s, %s) = %d, expected %d\n", c.user, c.group, code, c.expected);
            }
        }
        return 0;
    });
    // The text for a failed setup is not empty, so the callers, which expect "", cannot mistake it
    // for success.
    return result.exitCode == 0 ? result.out : "SETUP FAILED";
}

/// The entry names of a directory, sorted, separated by blanks.
std::string entriesOf(const char* directory) {
    // readdir promises no order, so the set sorts the names and makes the result comparable.
    std::set<std::string> names;
    if (DIR* stream = opendir(directory)) {
        while (const struct dirent* entry = readdir(stream)) {
            // Leaves out "." and ".." along with other names that begin with a dot.
            if (entry->d_name[0] != '.') {
                names.insert(entry->d_name);
            }
        }
        closedir(stream);
    }
    std::string text;
    for (const std::string& name : names) {
        text += (text.empty() ? "" : " ") + name;
    }
    return text;
}

// This is a macro because GTEST_SKIP returns from the function it stands in, which has to be the
// test itself.
#define REQUIRE_MOUNT_NAMESPACE()                                               \
    if (!testsupport::namespacesAvailable()) {                             \
        GTEST_SKIP() << "private mount namespaces are refused here";       \
    }

}  // namespace

TEST(RunAsChecks, CodesAsRoot) {
    REQUIRE_MOUNT_NAMESPACE();
    // 0 means the user can be used and -1 that there is no such user. A number must be complete
    // and in range: "12ab" is refused, and so is 4294967296, which is 2 to the 32nd and would
    // become 0, root's number, if cut to 32 bits.
    std::vector<UserCase> users = {
        {"root", 0},      {"0", 0},        {"nobody", 0},     {"65534", 0},          {"_apt", 0},
        {"42", 0},        {"kvnosuch", -1}, {"99999", -1},    {"", -1},              {"12ab", -1},
        {nullptr, -1},    {"4294967296", -1},
    };
    // -1 stands for an unknown user, -2 for an unknown group and -3 for a user who does not belong
    // to the group. The last applies to root as well, as root with kvmembers shows.
    std::vector<GroupCase> groups = {
        {"nobody", "nogroup", 0},     {"nobody", "65534", 0},      {"_apt", "nogroup", 0},
        {"nobody", "kvmembers", 0},   {"65534", "kvmembers", 0},   {"42", "kvmembers", 0},
        {"kvuser", "_kvunder", 0},    {"kvuser", "4102", 0},       {"root", "kvmembers", -3},
        {"root", "kvnumeric", 0},     {"nobody", "kvnumeric", 0},  {"0", "kvnumeric", 0},
        {"_apt", "kvnumeric", -3},    {"kvuser", "kvnumeric", -3}, {"kvnosuch", "root", -1},
        {"nobody", "kvnosuch", -2},   {"nobody", "99999", -2},     {"nobody", "", -2},
    };
    EXPECT_EQ(failingCases(false, users, groups), "");
}

TEST(RunAsChecks, CodesAsNobody) {
    REQUIRE_MOUNT_NAMESPACE();
    // Without root's rights only the process's own user passes. Other existing users give -2,
    // while an unknown name is still -1.
    std::vector<UserCase> users = {
        {"nobody", 0}, {"65534", 0}, {"root", -2}, {"0", -2}, {"_apt", -2}, {"kvnosuch", -1},
    };
    // -4 means that user and group are in order but the process cannot act for them. Membership is
    // judged before that, so nobody with group root gives -3 and not -4.
    std::vector<GroupCase> groups = {
        {"nobody", "nogroup", 0},   {"65534", "65534", 0},    {"nobody", "kvmembers", 0},
        {"root", "root", -4},       {"_apt", "kvmembers", -4}, {"nobody", "root", -3},
        {"nobody", "kvnosuch", -2}, {"kvnosuch", "root", -1},
    };
    EXPECT_EQ(failingCases(true, users, groups), "");
}

TEST(RunAsChecks, ProbeThatCannotBeCreatedFailsTheCheck) {
    REQUIRE_MOUNT_NAMESPACE();
    auto result = runInChild([] {
        if (!useFixtureUsers() || !useEmptyTmp(MS_RDONLY)) {
            return 100;
        }
        // Both accounts are valid, so the codes come from the probe file that cannot be created:
        // -2 from the user check and -4 from the group check.
        printf("%d %d", checkRunAsUser("nobody"), checkRunAsUserGroup("nobody", "nogroup"));
        return 0;
    });
    ASSERT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, "-2 -4");
}

TEST(RunAsChecks, ProbesIgnorePlantedNamesAndLeaveNothingBehind) {
    REQUIRE_MOUNT_NAMESPACE();
    auto result = runInChild([] {
        if (!useFixtureUsers() || !useEmptyTmp()) {
            return 100;
        }
        // The names a predictable probe would use, planted as links to a file of root's.
        testsupport::writeFile("/tmp/victim", "root's");
        // Taken inside the child, whose process number the planted names must carry. It is printed
        // first so that the parent can build the expected text.
        std::string pid = std::to_string(getpid());
        if (symlink("/tmp/victim", ("/tmp/trychown." + pid).c_str()) != 0 ||
            symlink("/tmp/victim", ("/tmp/trychown_grp." + pid).c_str()) != 0) {
            return 101;
        }
        printf("%s\n%d %d\n", pid.c_str(), checkRunAsUser("nobody"), checkRunAsUserGroup("nobody", "kvmembers"));
        struct stat victim;
        // Had a probe followed a planted link, the victim would now belong to nobody instead of
        // user 0.
        stat("/tmp/victim", &victim);
        printf("%d %s\n", static_cast<int>(victim.st_uid), testsupport::readFile("/tmp/victim").c_str());
        printf("%s\n", entriesOf("/tmp").c_str());
        return 0;
    });
    ASSERT_EQ(result.exitCode, 0);
    std::string pid = result.out.substr(0, result.out.find('\n'));
    // The listing shows the three planted entries and nothing else, so the probes were removed.
    // The dot sorts before the underscore, which puts trychown. ahead of trychown_grp.
    EXPECT_EQ(result.out, pid + "\n0 0\n0 root's\ntrychown." + pid + " trychown_grp." + pid + " victim\n");
}

TEST(RunAsChecks, OwnershipThatCannotBeGivenFailsTheCheck) {
    // Root of a user namespace that maps no other user cannot give a file away.
    auto result = runInChild([] {
        if (unshare(CLONE_NEWUSER) != 0) {
            return 100;
        }
        // setgroups must be denied before gid_map is written, because the kernel otherwise refuses
        // the group map to a process without rights in the parent namespace. "0 0 1" maps number 0
        // to 0 and covers just that one.
        bool mapped = testsupport::writeFile("/proc/self/setgroups", "deny") &&
                      testsupport::writeFile("/proc/self/uid_map", "0 0 1") &&
                      testsupport::writeFile("/proc/self/gid_map", "0 0 1");
        if (!mapped) {
            return 100;
        }
        // The account files are the system's own here. Nobody exists in them but has no mapping,
        // so its checks fail with -2 and -4, while root can still give a file to itself.
        printf("%d %d %d %d", checkRunAsUser("nobody"), checkRunAsUser("root"),
               checkRunAsUserGroup("nobody", "nogroup"), checkRunAsUserGroup("root", "root"));
        return 0;
    });
    if (result.exitCode == 100) {
        GTEST_SKIP() << "user namespaces are refused here";
    }
    EXPECT_EQ(result.out, "-2 0 -4 0");
}

TEST(CurrentUser, RealAndEffectiveIdentities) {
    EXPECT_EQ(isRoot(), 1);
    EXPECT_EQ(text(currentUserName()), "root");
    EXPECT_EQ(text(currentGroupName()), "root");

    auto nobody = runInChild([] {
        if (!testsupport::becomeNobody()) {
            return 100;
        }
        printf("%d %s %s", isRoot(), text(currentUserName()).c_str(), text(currentGroupName()).c_str());
        return 0;
    });
    EXPECT_EQ(nobody.out, "0 nobody nogroup");

    // Real user and group nobody, effective root: the user name is the effective one, the group the real one.
    auto mixed = runInChild([] {
        // The three arguments are the real, effective and saved identity. The expected 0 shows
        // that isRoot goes by the real user, even though the effective one is root.
        if (setresgid(65534, 0, 0) != 0 || setresuid(65534, 0, 0) != 0) {
            return 100;
        }
        printf("%d %s %s", isRoot(), text(currentUserName()).c_str(), text(currentGroupName()).c_str());
        return 0;
    });
    EXPECT_EQ(mixed.out, "0 root nogroup");
}
