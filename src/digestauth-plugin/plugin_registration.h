// Registration of the digest extended operation with the directory server.
#pragma once

#include <slapi-plugin.h>

#include "digestauth_export.h"

/// Registers the handler under the OID given as the plug-in's first argument; 0 or -1.
DIGESTAUTH_EXPORT int digestauth_ext_init(Slapi_PBlock* block);
