// uninstall's versions of the checks the shared directory screens ask of the program:
// every one passes, since uninstall changes nothing in the configuration directory itself.
#include "installcore/setup_session.h"

int SetupSession::needsUserDirectory() {
    return 0;
}

VRString SetupSession::verifyInstallPrivilege(const char*, const char*, const char*, const char*) {
    return VRString();
}

VRString SetupSession::detectUserDirectory(const char*, const char*, const char*, const char*,
                                           char** userDirectoryUrl, char**, char**) {
    if (userDirectoryUrl) {
        *userDirectoryUrl = nullptr;
    }
    return VRString();
}

VRString SetupSession::verifyConfigSubtree(const char*, const char*) {
    return VRString();
}
