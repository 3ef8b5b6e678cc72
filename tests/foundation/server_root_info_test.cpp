/*
 * Writes small configuration files below a temporary server root and checks the values that the
 * lookup functions take from them. A missing file, a missing key and a null root must all read as
 * empty text. The comparison helper gives "" for a null string too, so the tests do not tell null
 * from empty.
 */
#include <string>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "foundation/make_directories.h"
#include "foundation/server_root_info.h"
#include "support/file_text.h"
#include "support/temp_dir.h"
#include "returned_text.h"

namespace {

using foundationtest::text;

using testsupport::TempDir;

void writeIn(const TempDir& root, const std::string& relative, const std::string& content) {
    std::string path = root.file(relative);
    // Creates the directories above the file first. A failed ASSERT here returns from this helper
    // only, and the calling test goes on, already marked as failed.
    ASSERT_EQ(makeDirectories(path.substr(0, path.rfind('/')).c_str(), 0755), 0);
    ASSERT_TRUE(testsupport::writeFile(path, content));
}

}  // namespace

TEST(ServerRootInfo, ReadsTheServerFiles) {
    TempDir root;
    writeIn(root, "admin-serv/config/vr-admin.conf", "Port   8080\nServerName   admin.example.org\n");
    writeIn(root, "shared/config/kvusers.conf", "KelvoraUser   nobody\nKelvoraGroup   nogroup\n");
    writeIn(root, "admin-serv/config/adm.conf", "ldapurl: ldap://h:389/o=VelmoraRoot\nsiepid: cn=admin-serv-h\n");

    const char* serverRoot = root.path().c_str();
    EXPECT_EQ(text(adminServerName(serverRoot)), "admin.example.org");
    EXPECT_EQ(text(serverUser(serverRoot)), "nobody");
    EXPECT_EQ(text(serverGroup(serverRoot)), "nogroup");
    EXPECT_EQ(text(adminSiePid(serverRoot)), "cn=admin-serv-h");
}

TEST(ServerRootInfo, MissingFilesOrKeysGiveEmptyStrings) {
    TempDir root;
    const char* serverRoot = root.path().c_str();
    EXPECT_EQ(text(adminServerName(serverRoot)), "");
    EXPECT_EQ(text(serverUser(serverRoot)), "");
    EXPECT_EQ(text(adminSiePid(serverRoot)), "");
    writeIn(root, "shared/config/kvusers.conf", "KelvoraUser   nobody\n");
    // The file now exists but has no group line, unlike the calls above, where the file itself was
    // missing.
    EXPECT_EQ(text(serverGroup(serverRoot)), "");
    EXPECT_EQ(text(serverUser(nullptr)), "");
}
