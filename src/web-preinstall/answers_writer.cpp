// PreInstall::saveAnswers: the WebServer answers back into the install cache.
#include "web-preinstall/preinstall.h"

#include <cerrno>
#include <sys/stat.h>

namespace {

/// The cache holds the administration password: readable by its owner only.
constexpr mode_t kInstallCacheMode = 0600;

}  // namespace

int PreInstall::saveAnswers() {
    installCache_->setValue("KelvoraUserID", webServer_->getValue("KelvoraUserID"));
    installCache_->setValue("KelvoraGroup", webServer_->getValue("KelvoraGroup"));
    // The section may be a view of the very section replaced here: merge copies it first.
    installCache_->merge("WebServer", webServer_.get());
    webServer_.reset(installCache_->section("WebServer"));
    setInstallInfo(webServer_.get());
    installCache_->setMode(1);
    const char* path = installCachePath_.data();
    // A rewritten file keeps the mode of the one it replaces: narrow that first.
    if (chmod(path, kInstallCacheMode) != 0 && errno != ENOENT) {
        return -1;
    }
    return installCache_->save(path, kInstallCacheMode) == 0 ? 0 : -1;
}
