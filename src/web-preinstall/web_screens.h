// The questions of an interactive web-preinstall run, in the order the driver shows them.
#pragma once

#include <vector>

#include "dialogs/dialog_input.h"

extern DialogInput askKVUser;
extern DialogInput askAdminUser;
extern DialogInput askAdminLogin;
extern DialogInput askAdminPort;
extern DialogInput askHTTPVirtualServerPort;
extern DialogInput askDocRoot;
extern DialogInput askStartOnBoot;
extern DialogInput askJDKDir;
extern DialogInput askJDKLibpath;

/// The web server's screens that a run asks, in order: the administration, port and
/// content screens are not asked in an Express installation, the start-on-boot
/// screen only of root.
std::vector<DialogInput*> initWebServerScreens(bool express, bool root);
/// The JDK screens, asked after the others when the bundled JDK is not installed.
std::vector<DialogInput*> initJdkScreens();
