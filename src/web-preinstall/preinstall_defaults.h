// The web server's default answers, its sub-components, and how a previous
// installation and the running user shape the WebServer section.
#pragma once

#include "foundation/install_info.h"
#include "foundation/vr_string.h"

/// Defaults of the WebServer answers; a previous installation replaces them.
extern VRString sKVUser;
extern VRString sKVGroup;
extern VRString sAdminServerPort;
extern VRString sHTTPDaemonPort;
extern VRString sHTTPDContentRoot;
extern VRString sStartOnBoot;
extern VRString sJdkDir;
extern VRString sJdkLibpath;

/// One sub-component of the web server and whether the install cache selects it.
struct WebServerComponent {
    const char* nickname;
    int selected;
};
inline constexpr int WEB_SERVER_COMPONENT_COUNT = 5;
extern WebServerComponent webServerComponents[WEB_SERVER_COMPONENT_COUNT];

/// Sets each selected flag from the install cache's list SelectedComponents.
void markSelectedComponents(InstallInfo& installCache);
/// The selected flag of the nickname; 0 for one that is not a sub-component.
int componentSelected(const char* nickname);

/// Replaces each default by the previous section's value where it has one.
void takePreviousDefaults(const InstallInfo& previous);
/// Fills the keys an interactive run needs from the defaults and the user.
void fillWebServerSection(InstallInfo& section, const char* serverRoot);
/// On an upgrade: the previous keys the section lacks, administration keys included.
void copyPreviousKeys(InstallInfo& section, const InstallInfo& previous);
