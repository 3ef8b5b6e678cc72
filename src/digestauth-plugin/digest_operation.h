// The digest extended operation's handler.
#pragma once

#include <slapi-plugin.h>

#include "digestauth_export.h"

/// The response OID of every reply, whatever OID the operation was registered under.
extern const char* const kDigestResponseOid;

/// Handles one request and sends its result; always the host's "result sent" value.
DIGESTAUTH_EXPORT int digestauth_ext(Slapi_PBlock* block);
