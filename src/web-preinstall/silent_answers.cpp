// PreInstall::checkSilentAnswers: the WebServer answers of a silent installation script.
#include "web-preinstall/preinstall.h"

#include <strings.h>

#include "foundation/user_queries.h"
#include "web-preinstall/port_check.h"

namespace {

const char* const kSource = "WebServer";

/// The value of the key, or nullptr after logging "Missing <key>.".
const char* required(InstallLog& log, const InstallInfo& answers, const char* key) {
    const char* value = answers.getValue(key);
    if (!value) {
        log.logMessage(FATAL, kSource, "Missing %s.", key);
    }
    return value;
}

/// The port of the key when checkPort accepts it, else nullptr after a log line.
const char* acceptedPort(InstallLog& log, const InstallInfo& answers, const char* key) {
    const char* port = required(log, answers, key);
    if (!port) {
        return nullptr;
    }
    if (const char* message = checkPort(port)) {
        log.logMessage(FATAL, kSource, "%s", message);
        return nullptr;
    }
    return port;
}

}  // namespace

int PreInstall::checkSilentAnswers() {
    InstallLog& log = *silentLog_;
    const InstallInfo& answers = *webServer_;
    if (!required(log, *installCache_, "KelvoraUserID") || !required(log, *installCache_, "KelvoraGroup")) {
        return -1;
    }
    const char* adminUser = required(log, answers, "AdminSysUser");
    if (!adminUser) {
        return -1;
    }
    switch (checkRunAsUser(adminUser)) {
    case RUNAS_USER_OK:
        break;
    case RUNAS_USER_UNKNOWN:
        log.logMessage(FATAL, kSource, "%s", "Specified AdminSysUser does not currently exist.");
        return -1;
    default:
        log.logMessage(FATAL, kSource, "%s", "Cannot run Administration server as specified AdminSysUser.");
        return -1;
    }
    if (!required(log, answers, "AdminName") || !required(log, answers, "AdminPassword")) {
        return -1;
    }
    const char* upgrade = answers.getValue("Upgrade");
    if (upgrade && strcasecmp(upgrade, "True") == 0) {
        return 0;
    }
    const char* admin = acceptedPort(log, answers, "AdminPort");
    if (!admin) {
        return -1;
    }
    adminPort = portNumber(admin);
    // The accepted administration port now counts as taken.
    return acceptedPort(log, answers, "HttpPort") ? 0 : -1;
}
