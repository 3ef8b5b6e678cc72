#include "servers_user.h"

#include <filesystem>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/file_text.h"

namespace uninstalltest {

const std::string kAsNobody =
    "setpriv --reuid=" + std::to_string(kNobody) + " --regid=" + std::to_string(kNogroup) + " --clear-groups ";

void giveToNobody(const InstalledRoot& installed, const std::string& directory) {
    ASSERT_EQ(chmod(std::filesystem::path(installed.root()).parent_path().c_str(), 0711), 0);
    ASSERT_EQ(chown(installed.file(directory).c_str(), kNobody, kNogroup), 0);
}

void giveTreeToNobody(const InstalledRoot& installed, const std::string& directory) {
    giveToNobody(installed, directory);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(installed.file(directory))) {
        if (entry.is_directory() && !entry.is_symlink()) {
            ASSERT_EQ(chown(entry.path().c_str(), kNobody, kNogroup), 0) << entry.path();
        }
    }
}

void saveWebConf(const InstalledRoot& installed, const std::string& key, const std::string& content) {
    ASSERT_TRUE(setupprogram::replaceInFile(installed.package().path() + "/web/web.inf", "NickName = webcore\n",
                                            "NickName = webcore\n" + key + " = web/conf/web.conf\n"));
    ASSERT_TRUE(testsupport::writeFile(installed.file("web/conf/web.conf"), content));
}

}  // namespace uninstalltest
