// The installation file utilities, all with C linkage.
#pragma once

#include "web-preinstall/install_copy.h"
#include "web-preinstall/install_directories.h"
#include "web-preinstall/install_java_version.h"
#include "web-preinstall/install_messages.h"
#include "web-preinstall/install_ownership.h"
#include "web-preinstall/install_permissions.h"
#include "web-preinstall/install_shell.h"
#include "web-preinstall/install_text.h"
