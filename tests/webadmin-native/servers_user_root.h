// A server root of nobody's, as the servers' user keeps it, where root's JVM
// calls the native methods; nobody acts on it through setpriv.
#pragma once

#include <cerrno>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "cron_fixture.h"
#include "support/child_process.h"
#include "support/file_text.h"
#include "support/isolation.h"

/// A lock of /dav/a and one of /dav/b, as the web server records them.
inline const std::string LOCK_OF_A = "/dav/a\t0\t4102444800\t00112233445566778899aabbccddeeff\towner\n";
inline const std::string LOCK_OF_B = "/dav/b\t0\t4102444800\tffeeddccbbaa99887766554433221100\towner\n";
/// A reindex job of the collection docs and an update job of news.
inline const std::string DOCS_JOB = "Job: docsReindex_1\nCommand: c\nUser: u\nTime: 01:00\nDays: Sun\n";
inline const std::string NEWS_JOB = "Job: newsUpdate_2\nCommand: c\nUser: u\nTime: 02:00\nDays: Mon\n";

/// What removeCronEntries writes when it cannot read the schedule configuration.
inline std::string scheduleRefusal(const std::string& path, const std::string& reason) {
    return "removeCronEntries: cannot read the schedule configuration " + path + ": " + reason + "\n";
}

class ServersUserRoot : public CronFixture {
protected:
    void SetUp() override {
        CronFixture::SetUp();
        ASSERT_EQ(chown(dir_.path().c_str(), testsupport::NOBODY_UID, testsupport::NOGROUP_GID), 0);
        ASSERT_EQ(chmod(dir_.path().c_str(), 0755), 0);
    }

    /// Gives the server root back to root, nobody still writing it: through the group
    /// and the mode, or an ACL entry (none when acl is null).
    void giveRootToRootWritableByNobody(gid_t group, mode_t mode, const char* acl) {
        ASSERT_EQ(chown(dir_.path().c_str(), 0, group), 0);
        ASSERT_EQ(testsupport::runCommand({"setfacl", "-b", dir_.path()}).exitCode, 0);
        ASSERT_EQ(chmod(dir_.path().c_str(), mode), 0);
        if (acl) {
            ASSERT_EQ(testsupport::runCommand({"setfacl", "-m", acl, dir_.path()}).exitCode, 0);
        }
    }

    /// Makes root's 0700 directory (or makes it so) holding root's 0600 file of that text.
    static void makeRootsPrivateDirectory(const std::string& directory, const std::string& file,
                                          const std::string& text) {
        ASSERT_TRUE(mkdir(directory.c_str(), 0700) == 0 || errno == EEXIST);
        ASSERT_EQ(chmod(directory.c_str(), 0700), 0);
        ASSERT_TRUE(testsupport::writeFile(directory + "/" + file, text));
        ASSERT_EQ(chmod((directory + "/" + file).c_str(), 0600), 0);
    }

    /// Runs the shell command as nobody, with the arguments as $1, $2...
    static void asNobody(const std::string& command, const std::vector<std::string>& arguments) {
        testsupport::ChildResult result = testsupport::runAsNobody(command, arguments);
        ASSERT_EQ(result.exitCode, 0) << command << "\n" << result.err;
    }
};
