// The questions of an interactive web-preinstall run, in the order the driver shows them.
#pragma once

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
