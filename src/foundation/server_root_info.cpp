/*
 * Looks up single keys in the configuration files below a server root. Each public reader names a
 * file, its separator mode and a key, and valueOf loads the file and fetches the value. Nothing is
 * kept between calls, so each call reads its file again.
 */
#include "foundation/server_root_info.h"

#include <string>

#include "foundation/inf_section.h"
#include "foundation/install_info.h"
#include "foundation/regular_file.h"

namespace {

// The result of load is not looked at, so a file that could not be read and a key that is absent
// give the caller the same answer. A NULL server root gives an empty string without touching the
// disk.
VRString valueOf(const char* serverRoot, const char* relativePath, int mode, const char* key) {
    if (!serverRoot) {
        return VRString();
    }
    std::string path = std::string(serverRoot) + "/" + relativePath;
    InstallInfo document;
    // The mode is chosen before the load, since the files differ: adm.conf uses INF_MODE_COLON,
    // the other two INF_MODE_BLANK.
    document.setMode(mode);
    document.load(path.c_str(), CONF_FILE_LIMIT);
    return VRString(document.getValue(key));
}

}  // namespace

VRString adminServerName(const char* serverRoot) {
    return valueOf(serverRoot, DEFAULT_ADMINCONF, INF_MODE_BLANK, "ServerName");
}

VRString serverUser(const char* serverRoot) {
    return valueOf(serverRoot, DEFAULT_KVUSERCONF, INF_MODE_BLANK, "KelvoraUser");
}

// Reads the same file as serverUser but in a load of its own, so a change between the two calls
// can give a user and a group from different contents.
VRString serverGroup(const char* serverRoot) {
    return valueOf(serverRoot, DEFAULT_KVUSERCONF, INF_MODE_BLANK, "KelvoraGroup");
}

VRString adminSiePid(const char* serverRoot) {
    return valueOf(serverRoot, ADMIN_ADM_CONF, INF_MODE_COLON, "siepid");
}
