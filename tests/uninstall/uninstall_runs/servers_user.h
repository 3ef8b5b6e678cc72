// A server root whose directories are given to the servers' user (nobody), as a post-install
// program gives them, and the site's web/conf/web.conf that setup saves there.
#pragma once

#include <string>

#include <sys/types.h>

#include "installed_root.h"

namespace uninstalltest {

constexpr uid_t kNobody = 65534;
constexpr gid_t kNogroup = 65534;
/// A shell command that runs the rest of its line as nobody.
extern const std::string kAsNobody;

/// Gives the directory below the root to nobody, and lets nobody reach it.
void giveToNobody(const InstalledRoot& installed, const std::string& directory);
/// The same with everything below it, as the administration library's chownDir gives it: a
/// tree nobody owns all the way down.
void giveTreeToNobody(const InstalledRoot& installed, const std::string& directory);

/// How a directory of root's lets nobody rename its entries.
enum class OpenToNobody {
    group,   ///< group nogroup, mode 0775
    others,  ///< mode 0777
    acl,     ///< mode 0755, an ACL entry user:nobody:rwx
};
/// Opens the directory below the root to nobody so, and lets nobody reach it.
void openToNobody(const InstalledRoot& installed, const std::string& directory, OpenToNobody how);

/// Adds the file at member (relative to the target) with the content to the component's
/// archive in the package, and its directories as members of their own.
void addToArchive(const InstalledRoot& installed, const std::string& nickname, const std::string& member,
                  const std::string& content);

/// Adds web/conf/web.conf to webcore's list under the key ("RestoreFiles", "BackupFiles"),
/// and gives it the site's own content.
void saveWebConf(const InstalledRoot& installed, const std::string& key, const std::string& content);

}  // namespace uninstalltest
