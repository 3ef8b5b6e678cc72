// The setup session: directories, user defaults, the installation found in a server root, abort.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

#include "installcore/answer_keys.h"
#include "installcore/setup_session.h"
#include "package_fixture.h"
#include "support/child_process.h"
#include "support/file_text.h"
#include "support/isolation.h"

using fixture::PackageTree;
using testsupport::fileExists;
using testsupport::runInChild;

namespace {

/// A server root whose records list the components web (with core and search) and admin.
void writeInstalledRecords(const PackageTree& root) {
    // setup.inf names the components and points each at its own .inf file. web is split into two
    // parts with an archive each, while admin carries its archive itself, so the flat list has
    // three entries (core, search, admin) but the package tree only two children.
    root.write("setup/setup.inf",
               "[General]\nName=   Orvane Server Products\nComponents=   web, admin\n\n"
               "[web]\nComponentInfoFile=   web/web.inf\n\n[admin]\nComponentInfoFile=   admin/admin.inf\n");
    root.write("setup/web/web.inf",
               "[General]\nNickName=   web\nComponents=   core, search\n\n"
               "[core]\nNickName=   core\nArchive=   core.zip\n\n[search]\nNickName=   search\nArchive=   search.zip\n");
    root.write("setup/admin/admin.inf", "[General]\nNickName=   admin\nArchive=   admin.zip\n");
}

}  // namespace

TEST(SetupSession, LoadInstalledReadsTheRecordsOnceForARoot) {
    PackageTree root;
    writeInstalledRecords(root);
    // The two files use different forms, blanks after the key here and a colon in ds.conf.
    // ConfigURL comes back as ConfigDirectoryLdapURL and admnm as ConfigDirectoryAdminID, while
    // AdminDomain keeps its name.
    root.write("shared/config/ldap.conf", "ConfigURL ldap://config:389/o=VelmoraRoot\nadmnm  cn=Admin\n");
    root.write("shared/config/ds.conf", "AdminDomain: example.com\n");
    SetupSession session;

    ASSERT_EQ(session.loadInstalled(root.path().c_str()), 0);
    EXPECT_EQ(fixture::nicknames(*session.installedFlatList), "core search admin");
    EXPECT_STREQ(session.installedSettings.getValue("ServerRoot"), root.path().c_str());
    EXPECT_STREQ(session.installedSettings.getValue("ConfigDirectoryLdapURL"), "ldap://config:389/o=VelmoraRoot");
    EXPECT_STREQ(session.installedSettings.getValue("ConfigDirectoryAdminID"), "cn=Admin");
    EXPECT_STREQ(session.installedSettings.getValue("AdminDomain"), "example.com");

    // The second call with the same root keeps what the first one read.
    unlink(root.file("setup/setup.inf").c_str());
    // With setup.inf unlinked, reading the disk again would find no component list, so a result of
    // 0 with the same nicknames shows that the data came from memory.
    ASSERT_EQ(session.loadInstalled(root.path().c_str()), 0);
    EXPECT_EQ(fixture::nicknames(*session.installedFlatList), "core search admin");
    EXPECT_EQ(session.installedPackage()->childCount(), 2);
}

TEST(SetupSession, AnotherRootReplacesTheInstalledData) {
    PackageTree first;
    writeInstalledRecords(first);
    PackageTree second;
    // This gives the second root a setup directory without a setup.inf, so the load fails for want
    // of records and not for want of a directory.
    second.write("setup/readme.txt", "no records here\n");
    SetupSession session;
    ASSERT_EQ(session.loadInstalled(first.path().c_str()), 0);

    // A failed load still switches the session over: serverRoot names the second root, and the
    // list, tree and settings of the first are emptied. The first root's components are thus not
    // left standing under the second root's name.
    EXPECT_EQ(session.loadInstalled(second.path().c_str()), -1);
    EXPECT_EQ(session.installedFlatList->count(), 0);
    EXPECT_EQ(session.installedPackage()->childCount(), 0);
    EXPECT_STREQ(session.serverRoot.data(), second.path().c_str());
    EXPECT_EQ(session.installedSettings.getValue("ServerRoot"), nullptr);

    // A path that is no directory changes nothing.
    EXPECT_EQ(session.loadInstalled(second.file("setup/readme.txt").c_str()), -1);
    // The result is -1 here as well, so that value alone does not tell a caller whether the
    // session moved to the new root.
    EXPECT_STREQ(session.serverRoot.data(), second.path().c_str());

    // The load in between dropped the first root's data, so this call has to read its records
    // again.
    EXPECT_EQ(session.loadInstalled(first.path().c_str()), 0);
    EXPECT_EQ(fixture::nicknames(*session.installedFlatList), "core search admin");
}

TEST(SetupSession, UserDefaultsComeFromTheHomeDirectory) {
    PackageTree home;
    home.write(".vrsetup-default", "ServerRoot=/opt/orvane servers\nConfigDirectoryAdminID = admin\n");
    // HOME must be set before the session is built, because the defaults are expected right after
    // construction.
    setenv("HOME", home.path().c_str(), 1);
    SetupSession session;
    // A value runs to the end of its line, so the blank inside the path stays, while the blanks
    // around = in the second entry are dropped.
    EXPECT_STREQ(session.userDefaults.getValue("ServerRoot"), "/opt/orvane servers");
    EXPECT_STREQ(session.userDefaults.getValue("ConfigDirectoryAdminID"), "admin");
}

TEST(SetupSession, WithoutHomeTheUserDefaultsStayEmpty) {
    unsetenv("HOME");
    SetupSession session;
    EXPECT_EQ(session.userDefaults.isEmpty(), 1);
}

TEST(SetupSession, WorkDirectoryIsTheStartDirectoryWhenWritable) {
    PackageTree start;
    ASSERT_EQ(chdir(start.path().c_str()), 0);
    SetupSession writable;
    EXPECT_STREQ(writable.startDir.data(), start.path().c_str());
    EXPECT_STREQ(writable.workDir.data(), start.path().c_str());

    // A change of user, of directory or of TMPDIR would stay with the test process, so this part
    // runs in a child. Exit code 100 means the preparation failed, 1 that a work directory was
    // wrong.
    auto result = runInChild([] {
        if (chdir("/") != 0 || !testsupport::becomeNobody()) {
            return 100;
        }
        // The start directory "/" is not writable for this user, so the session falls back to
        // TMPDIR, and to /tmp once that is unset.
        setenv("TMPDIR", "/var/tmp", 1);
        SetupSession inRoot;
        unsetenv("TMPDIR");
        SetupSession withoutTmpdir;
        return std::string(inRoot.workDir.data()) == "/var/tmp" &&
                       std::string(withoutTmpdir.workDir.data()) == "/tmp" ? 0 : 1;
    });
    EXPECT_EQ(result.exitCode, 0);
}

TEST(SetupSession, ExistingConfigurationFillsTheAnswers) {
    PackageTree root;
    root.write("shared/config/ldap.conf", "ConfigURL ldap://config:389/o=VelmoraRoot\nadmnm  cn=Admin\n");
    root.write("shared/config/ds.conf", "AdminDomain: example.com\n");
    PackageTree unusable;
    // The http scheme makes this configuration unusable, and its cn=Other must not reach the
    // answers.
    unusable.write("shared/config/ldap.conf", "ConfigURL http://config/o=VelmoraRoot\nadmnm  cn=Other\n");
    InstallInfo answers;
    // The preset ID shows both outcomes: it survives the failed read and gives way to cn=Admin in
    // the good one, so an existing configuration overrides an earlier answer.
    answers.setValue(TG_ADMIN_ID, "admin");
    SetupSession session;
    // The session holds only a pointer; answers is declared first and so outlives it.
    session.answers = &answers;

    session.serverRoot = unusable.path().c_str();
    EXPECT_EQ(session.readExistingConfig(), -1);
    EXPECT_STREQ(answers.getValue(TG_ADMIN_ID), "admin");

    session.serverRoot = root.path().c_str();
    EXPECT_EQ(session.readExistingConfig(), 0);
    EXPECT_STREQ(answers.getValue(CONFIG_LDAP_URL), "ldap://config:389/o=VelmoraRoot");
    EXPECT_STREQ(answers.getValue(TG_ADMIN_ID), "cn=Admin");
    EXPECT_STREQ(answers.getValue(DS_ADMIN_DOMAIN), "example.com");
}

TEST(SetupSession, AbortRemovesTheTemporaryCacheAndExits) {
    PackageTree dir;
    dir.write("cache.inf", "ConfigDirectoryAdminPwd=secret\n");
    std::string cache = dir.file("cache.inf");
    auto result = runInChild([&]() -> int {
        SetupSession session;
        session.tempAnswersPath = cache.c_str();
        // abort ends the process, which is why it needs a child and why no return follows.
        session.abort(2);
    });
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_FALSE(fileExists(cache));
}
