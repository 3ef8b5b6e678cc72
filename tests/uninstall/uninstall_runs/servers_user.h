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
/// The same with every directory below it: a tree nobody owns all the way down.
void giveTreeToNobody(const InstalledRoot& installed, const std::string& directory);

/// Adds web/conf/web.conf to webcore's list under the key ("RestoreFiles", "BackupFiles"),
/// and gives it the site's own content.
void saveWebConf(const InstalledRoot& installed, const std::string& key, const std::string& content);

}  // namespace uninstalltest
