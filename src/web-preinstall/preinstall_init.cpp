// PreInstall::init: the install cache, the refusals and the WebServer section.
#include "web-preinstall/preinstall.h"

#include <cstdlib>
#include <string>
#include <unistd.h>

#include "dialogs/dialog.h"
#include "foundation/file_checks.h"
#include "foundation/path_names.h"
#include "foundation/regular_file.h"
#include "installcore/file_names.h"
#include "web-preinstall/filled_section.h"
#include "web-preinstall/preinstall_defaults.h"
#include "web-preinstall/server_root_refusal.h"

namespace {

// A directory without data counts as empty text, because building a std::string from a null
// pointer is undefined.
std::string inSetupDirectory(const VRString& directory, const char* name) {
    return std::string(directory.data() ? directory.data() : "") + "/" + SETUP_DIR + "/" + name;
}

}  // namespace

// The order of steps matters. The cache path is settled before the screen or the log is opened,
// and the cache replaces the start directory as server root before that root is tested. The
// component flags are marked before runScreens asks for them, and the section is handed to the
// manager only after it exists and, in run mode 1, has been filled.
int PreInstall::init() {
    startDirectory_ = currentDirectory();
    serverRoot_ = startDirectory_;
    if (settleInstallCachePath() != 0) {
        return -1;
    }
    if (runMode() == 1) {
        initScreen();
        Dialog::setProduct("Orvane Web Server");
    } else {
        if (!logPath_.data()) {
            logPath_ = inSetupDirectory(startDirectory_, INSTALL_LOG).c_str();
        }
        silentLog_ = std::make_unique<InstallLog>(logPath_.data());
    }
    if (loadInstallCache() != 0) {
        return -1;
    }
    if (const char* refusal = serverRootRefusal(serverRoot_.data())) {
        return refuse(refusal);
    }
    markSelectedComponents(*installCache_);
    if (installType() == std::atoi(EXPRESS_TYPE) && geteuid() != 0) {
        return refuse("Express Install requires that the server run as root because\n"
                      "the default HTTP port of 80 requires superuser access.\n\n"
                      "Please exit the installer and try again.\n");
    }
    if (takeWebServerSection() != 0) {
        return -1;
    }
    if (runMode() == 1) {
        fillFromDefaults();
    }
    // The manager gets a plain pointer while webServer_ keeps ownership, so webServer_ must not be
    // replaced while screens still use their answers.
    setInstallInfo(webServer_.get());
    return 0;
}

int PreInstall::settleInstallCachePath() {
    if (!installCachePath_.data()) {
        // Without -f, only run mode 1 goes on, and only when the start directory is itself a
        // server root; the path then points at the cache in its setup directory.
        if (runMode() != 1 || !isServerRoot(startDirectory_.data())) {
            return refuse("ERROR: Install cache not specified.\n");
        }
        installCachePath_ = inSetupDirectory(startDirectory_, INSTALL_INF).c_str();
    }
    // Without a cache there is no server root to work on.
    if (!fileExists(installCachePath_.data())) {
        return refuse("ERROR: Install cache not found.\n");
    }
    // A FIFO or a device would hold the run up, or never end.
    std::string content;
    // The text read here is dropped: the call serves as a check, and loadInstallCache reads the
    // file again.
    std::string problem = readRegularFile(installCachePath_.data(), SETTINGS_FILE_LIMIT, &content);
    if (!problem.empty()) {
        return refuse(("ERROR: Install cache " + problem + ".\n").c_str());
    }
    return 0;
}

int PreInstall::loadInstallCache() {
    installCache_ = std::make_unique<InstallInfo>();
    installCache_->load(installCachePath_.data());
    const char* serverRoot = installCache_->getValue("ServerRoot");
    // Paths are built from the server root: an empty one would point at "/".
    if (!serverRoot || !serverRoot[0]) {
        return refuse("ERROR: Invalid install cache. No ServerRoot.\n");
    }
    serverRoot_ = serverRoot;
    return 0;
}

int PreInstall::takeWebServerSection() {
    webServer_.reset(installCache_->section("WebServer"));
    // A null section is refused in run mode 2, where no screen can supply the answers. Run mode 1
    // starts from an empty section that fillFromDefaults then fills.
    if (webServer_) {
        return 0;
    }
    if (runMode() == 2) {
        return refuse("ERROR: Invalid install cache. No WebServer section.\n");
    }
    webServer_ = std::make_unique<InstallInfo>();
    return 0;
}

// An installed WebServer.inf below the server root decides that this is an upgrade. Earlier values
// then come from the install cache kept there, or from that WebServer.inf when no cache was kept.
// A new installation looks for a WebServer.inf in the start directory instead. Run mode 2 does not
// come here, so upgrade_ stays 0 in it.
void PreInstall::fillFromDefaults() {
    std::string installedWebServer = inSetupDirectory(serverRoot_, "WebServer/WebServer.inf");
    std::string previousPath;
    if (fileExists(installedWebServer.c_str())) {
        upgrade_ = 1;
        webServer_->setValue("Upgrade", "True");
        std::string kept = inSetupDirectory(serverRoot_, INSTALL_INF);
        previousPath = fileExists(kept.c_str()) ? kept : installedWebServer;
    } else {
        webServer_->setValue("Upgrade", "False");
        previousPath = std::string(startDirectory_.data() ? startDirectory_.data() : "") + "/WebServer.inf";
    }
    std::unique_ptr<InstallInfo> previous = readFilledSection(previousPath.c_str(), "WebServer");
    // Without an earlier section the built-in defaults stay in force. Taking over its values after
    // fillWebServerSection would be too late to reach the section.
    if (previous) {
        takePreviousDefaults(*previous);
    }
    fillWebServerSection(*webServer_, serverRoot_.data());
    if (upgrade_ && previous) {
        copyPreviousKeys(*webServer_, *previous);
    }
}
