/*
 * Sets up permissions, archives and descriptions for tests where nobody can change parts of an
 * installed root. The ownership helpers act on the installed tree, while the archive and
 * description helpers change the package, so they must run before the setup that is to use it. A
 * failed ASSERT returns only from its helper, so a caller that must stop checks for fatal failures
 * itself.
 */
#include "servers_user.h"

#include <filesystem>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/file_text.h"
#include "web-preinstall/install_ownership.h"

namespace uninstalltest {

// The trailing space lets a command be appended directly; clearing the groups keeps root's
// supplementary groups from granting access.
const std::string kAsNobody =
    "setpriv --reuid=" + std::to_string(kNobody) + " --regid=" + std::to_string(kNogroup) + " --clear-groups ";

void giveToNobody(const InstalledRoot& installed, const std::string& directory) {
    // Mode 0711 lets nobody pass through the parent directory without listing it.
    ASSERT_EQ(chmod(std::filesystem::path(installed.root()).parent_path().c_str(), 0711), 0);
    ASSERT_EQ(chown(installed.file(directory).c_str(), kNobody, kNogroup), 0);
}

void giveTreeToNobody(const InstalledRoot& installed, const std::string& directory) {
    giveToNobody(installed, directory);
    // chownDir returns null on success, else the failure text.
    const char* failure = chownDir("nobody", installed.file(directory).c_str());
    ASSERT_EQ(failure, nullptr) << failure;
}

void openToNobody(const InstalledRoot& installed, const std::string& directory, OpenToNobody how) {
    ASSERT_EQ(chmod(std::filesystem::path(installed.root()).parent_path().c_str(), 0711), 0);
    std::string path = installed.file(directory);
    switch (how) {
    case OpenToNobody::group:
        ASSERT_EQ(chown(path.c_str(), 0, kNogroup), 0);
        ASSERT_EQ(chmod(path.c_str(), 0775), 0);
        break;
    case OpenToNobody::others:
        ASSERT_EQ(chmod(path.c_str(), 0777), 0);
        break;
    case OpenToNobody::acl: {
        // The mode comes before the ACL: a later chmod 0755 would set the ACL mask to r-x and
        // cancel nobody's write permission.
        ASSERT_EQ(chmod(path.c_str(), 0755), 0);
        testsupport::ChildResult set = testsupport::runCommand({"setfacl", "-m", "user:nobody:rwx", path});
        ASSERT_EQ(set.exitCode, 0) << set.err;
        break;
    }
    }
}

void addToArchive(const InstalledRoot& installed, const std::string& nickname, const std::string& member,
                  const std::string& content) {
    std::string staging = installed.beside("staging-" + nickname);
    std::filesystem::create_directories(std::filesystem::path(staging + "/" + member).parent_path());
    ASSERT_TRUE(testsupport::writeFile(staging + "/" + member, content));
    // Zipping "." from inside staging keeps names relative to the target: web/docs/new/page.html
    // also brings web/docs/new/ as an entry.
    testsupport::ChildResult zipped = testsupport::runCommand(
        {"sh", "-c", "cd \"$1\" && zip -q -r \"$2\" .", "sh", staging, installed.package().archive(nickname)});
    ASSERT_EQ(zipped.exitCode, 0) << zipped.err;
    std::filesystem::remove_all(staging);
}

void saveWebConf(const InstalledRoot& installed, const std::string& key, const std::string& content) {
    ASSERT_TRUE(setupprogram::replaceInFile(installed.package().path() + "/web/web.inf", "NickName = webcore\n",
                                            "NickName = webcore\n" + key + " = web/conf/web.conf\n"));
    ASSERT_TRUE(testsupport::writeFile(installed.file("web/conf/web.conf"), content));
}

}  // namespace uninstalltest
