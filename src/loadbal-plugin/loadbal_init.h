// The web server's Init functions of the load-balancer plug-in.
#pragma once

#include "webcore/pblock.h"

extern "C" {

/// Reads the settings from parameters, makes a view of the chosen pool and
/// starts a watcher thread over it. The further arguments are unused. Returns 0.
int init_loadbal(pblock* parameters, void* session, void* request);
/// The same under the display name "Resonate", which stays for later calls.
int init_resonate(pblock* parameters, void* session, void* request);

}
