/*
 * Looks in the setup directory below a server root for products that rule out an installation, and
 * returns the message of the first one found. Two are recognised by the mere presence of a path,
 * the other two by a section inside an .inf file. The messages are constants, so a caller has
 * nothing to free.
 */
#include "web-preinstall/server_root_refusal.h"

#include <cstring>
#include <memory>
#include <string>

#include "foundation/file_checks.h"
#include "web-preinstall/filled_section.h"

namespace {

const char* const kVelocanRefusal =
    "Velocan 4.X cannot be upgraded in place.\n\nPlease exit the installer and select a different server root.\n";
const char* const kPrestanRefusal =
    "Prestan 4.0 cannot be upgraded in place.\n\nPlease exit the installer and select a different server root.\n";
const char* const kOldWebServerRefusal =
    "Web Server 4.1, 6.0, and 6.1 cannot be upgraded in place.\n\nPlease exit the installer and select a different "
    "server root.\n";
const char* const kConsole5Refusal =
    "Console 5.X and Web Server cannot coexist.\n\nPlease exit the installer and select a different server root.\n";

bool holdsOldWebServer(const std::string& path) {
    // The section's presence is enough, whatever its values. A WebServer.inf without it is let
    // through, which leaves room for the upgrade that init detects from the same file.
    return readFilledSection(path.c_str(), "qrthcore") != nullptr;
}

bool holdsConsole5(const std::string& path) {
    std::unique_ptr<InstallInfo> admin = readFilledSection(path.c_str(), "admin");
    // A missing admin section or a missing Version counts as no conflict; a version such as "5.2"
    // is a match.
    const char* version = admin ? admin->getValue("Version") : nullptr;
    return version && strstr(version, "5.");
}

}  // namespace

const char* serverRootRefusal(const char* serverRoot) {
    // serverRoot must not be null; loadInstallCache has already refused a null or empty one before
    // init calls this.
    std::string setup = std::string(serverRoot) + "/setup/";
    if (fileExists((setup + "Velocan").c_str())) {
        return kVelocanRefusal;
    }
    if (fileExists((setup + "Prestan").c_str())) {
        return kPrestanRefusal;
    }
    std::string webServerInf = setup + "WebServer/WebServer.inf";
    if (fileExists(webServerInf.c_str()) && holdsOldWebServer(webServerInf)) {
        return kOldWebServerRefusal;
    }
    std::string adminInf = setup + "admin/admin.inf";
    if (fileExists(adminInf.c_str()) && holdsConsole5(adminInf)) {
        return kConsole5Refusal;
    }
    return nullptr;
}
