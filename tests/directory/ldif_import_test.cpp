/*
 * Imports small LDIF files into a live directory and reads the entries back to see what was
 * written. The fixture opens a session as the root DN and an install log in a temporary directory.
 * A test writes its text through ldif(), passes the path to importLdif or importLdifReplace, and
 * compares the entry through values(). Failures show in two places: the returned code and the log.
 */
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "directory/ldap_session.h"
#include "directory/ldif_import.h"
#include "directory_server.h"
#include "foundation/install_log.h"
#include "support/file_text.h"
#include "support/temp_dir.h"

namespace {

using dirtest::facts;
using dirtest::ServerView;
using dirtest::TestSubtree;
using Values = std::vector<std::string>;

// The session is declared last and so destroyed first, before the subtree and the server view that
// the tests use along with it. The log lies in the test's own directory, so a test finds only its
// own messages there.
class LdifImportTest : public ::testing::Test {
protected:
    LdifImportTest() {
        LdapStatus status;
        session = std::make_unique<LdapSession>(&status, facts().url.c_str(), facts().rootDn.c_str(),
                                                facts().rootPassword.c_str(), nullptr, nullptr);
        EXPECT_EQ(status.code, 0);
        EXPECT_EQ(setupOpenLog(dir.file("setup.log").c_str()), 1);
    }

    // The file name is fixed, so a test has one import file at a time.
    std::string ldif(const std::string& text) {
        std::string path = dir.file("import.ldif");
        EXPECT_TRUE(testsupport::writeFile(path, text));
        return path;
    }

    // Attribute names are asked for in lower case, as with "vrclassname" for the vrClassname
    // written by the import.
    Values values(const std::string& dn, const std::string& name) { return server.read(dn)[name]; }

    testsupport::TempDir dir;
    ServerView server;
    TestSubtree tree{server, facts().configSuffix, "ldif"};
    std::unique_ptr<LdapSession> session;
};

TEST_F(LdifImportTest, AddsNewEntriesBelowTheBaseWithTheClassNameSuffix) {
    // The suffix is joined to vrClassname with an at sign. The description goes over two lines,
    // and the one blank that marks the continuation is dropped, so "first" and "line" meet without
    // a gap.
    std::string path = ldif("dn: cn=app\nobjectClass: vrApplication\ncn: app\nvrClassname: com.example.App\n"
                            "description: first\n line\n");
    EXPECT_EQ(importLdif(session.get(), tree.dn().c_str(), path.c_str(), "suffix"), 0);
    std::string dn = tree.below("cn=app");
    EXPECT_EQ(values(dn, "vrclassname"), Values{"com.example.App@suffix"});
    EXPECT_EQ(values(dn, "description"), Values{"firstline"});
}

TEST_F(LdifImportTest, MergesOrReplacesAnExistingEntry) {
    std::string dn = tree.below("cn=app");
    ASSERT_EQ(server.add(dn, {{"objectClass", "vrApplication"}, {"cn", "app"}, {"description", "old"}}), 0);
    // The record carries its full DN, so both imports can pass null as the base.
    std::string path = ldif("dn: " + dn + "\nobjectClass: vrApplication\ncn: app\ndescription: new\n");

    EXPECT_EQ(importLdif(session.get(), nullptr, path.c_str(), nullptr), 0);
    Values merged = values(dn, "description");
    // A directory does not promise an order for the values of an attribute, so they are sorted
    // before the comparison.
    std::sort(merged.begin(), merged.end());
    EXPECT_EQ(merged, (Values{"new", "old"}));

    // The entry holds "new" and "old" at this point. Replacing must remove "old", where the merge
    // above kept it.
    EXPECT_EQ(importLdifReplace(session.get(), nullptr, path.c_str(), nullptr), 0);
    EXPECT_EQ(values(dn, "description"), Values{"new"});
}

TEST_F(LdifImportTest, AFailedRecordIsLoggedAndReportedWhileTheOthersAreWritten) {
    std::string path = ldif("dn: cn=orphan, ou=missing\nobjectClass: vrApplication\ncn: orphan\n\n"
                            "description: a record without dn and without base is skipped\n\n"
                            "dn: cn=app\nobjectClass: vrApplication\ncn: app\n\n"
                            "dn: cn=bad\nobjectClass: vrApplication\ncn:: %%%%\n");
    // The orphan's parent does not exist, which is LDAP result 32. The code comes back as the
    // server gave it, not mapped to 147, and the later success of cn=app does not reset it to 0.
    // The last record is malformed because its value is not base64.
    EXPECT_EQ(importLdif(session.get(), tree.dn().c_str(), path.c_str(), nullptr), 32);
    EXPECT_TRUE(server.exists(tree.below("cn=app")));
    EXPECT_FALSE(server.exists(tree.below("cn=bad")));
    std::string log = testsupport::readFile(dir.file("setup.log"));
    // The log shows the DN as composed for the server: the record's own DN, a comma and a blank,
    // then the base.
    EXPECT_NE(log.find("[ldif] Fatal updating dn: cn=orphan, ou=missing, " + tree.dn() + "\n"), std::string::npos)
        << log;
    EXPECT_NE(log.find("[ldif] Fatal updating dn: cn=bad, " + tree.dn() + "\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("cn=app"), std::string::npos) << log;
}

TEST_F(LdifImportTest, ARecordWithoutDnWritesTheBase) {
    // The base exists already, as the fixture's subtree, so this record adds an attribute to it
    // and creates no entry.
    std::string path = ldif("description: on the base\n");
    EXPECT_EQ(importLdif(session.get(), tree.dn().c_str(), path.c_str(), nullptr), 0);
    EXPECT_EQ(values(tree.dn(), "description"), Values{"on the base"});
}

TEST_F(LdifImportTest, NothingIsSentWithoutSessionOrFile) {
    std::string path = ldif("dn: cn=app\nobjectClass: vrApplication\ncn: app\n");
    // Missing session, unreadable file and null path share the code 144. One look at the server at
    // the end is enough for all three calls.
    EXPECT_EQ(importLdif(nullptr, tree.dn().c_str(), path.c_str(), nullptr), 144);
    EXPECT_EQ(importLdif(session.get(), tree.dn().c_str(), dir.file("missing.ldif").c_str(), nullptr), 144);
    EXPECT_EQ(importLdif(session.get(), tree.dn().c_str(), nullptr, nullptr), 144);
    EXPECT_FALSE(server.exists(tree.below("cn=app")));
}

}  // namespace
