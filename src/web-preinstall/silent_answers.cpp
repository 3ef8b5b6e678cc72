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
    for (const char* key : {"AdminPort", "HttpPort"}) {
        const char* port = required(log, answers, key);
        if (!port) {
            return -1;
        }
        if (const char* message = checkPort(port)) {
            log.logMessage(FATAL, kSource, "%s", message);
            return -1;
        }
        if (key[0] == 'A') {
            adminPort = portNumber(port);
        }
    }
    return 0;
}
