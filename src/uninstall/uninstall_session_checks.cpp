// uninstall's versions of the checks the shared directory screens ask of the program:
// every one passes, since uninstall changes nothing in the configuration directory itself.
#include "uninstall/uninstall_session.h"

int Uninstaller::needsUserDirectory() {
    return 0;
}

// An empty VRString is the passing answer, given without looking at the URL, account or password.
VRString Uninstaller::verifyInstallPrivilege(const char*, const char*, const char*, const char*) {
    return VRString();
}

VRString Uninstaller::detectUserDirectory(const char*, const char*, const char*, const char*,
                                          char** userDirectoryUrl, char**, char**) {
    // The URL pointer is optional. When given, it is set to null so the caller finds no directory
    // rather than a stale pointer; the bind DN and bind password pointers are not written and keep
    // whatever the caller put there.
    if (userDirectoryUrl) {
        *userDirectoryUrl = nullptr;
    }
    return VRString();
}

VRString Uninstaller::verifyConfigSubtree(const char*, const char*) {
    return VRString();
}

// SetupSession's checks forward to Uninstaller through an unchecked static_cast, so they hold only
// in a program where the session really is an Uninstaller; on another kind of session the call
// would be undefined behaviour.
int SetupSession::needsUserDirectory() {
    return static_cast<Uninstaller*>(this)->needsUserDirectory();
}

VRString SetupSession::verifyInstallPrivilege(const char* url, const char* admin, const char* password,
                                              const char* domain) {
    return static_cast<Uninstaller*>(this)->verifyInstallPrivilege(url, admin, password, domain);
}

VRString SetupSession::detectUserDirectory(const char* url, const char* admin, const char* password,
                                           const char* domain, char** userDirectoryUrl, char** bindDN,
                                           char** bindPassword) {
    return static_cast<Uninstaller*>(this)->detectUserDirectory(url, admin, password, domain, userDirectoryUrl,
                                                                bindDN, bindPassword);
}

VRString SetupSession::verifyConfigSubtree(const char* url, const char* domain) {
    return static_cast<Uninstaller*>(this)->verifyConfigSubtree(url, domain);
}
