// Points the administration server's configuration readers at a server root.
#pragma once

#include <cstdlib>

#include "support/temp_dir.h"

/// admserv.conf, obj.conf and web1/server.xml (class vsclass1, server vs1) in dir.
inline void pointReadersAt(const testsupport::TempDir& dir) {
    setenv("ADMSERV_CONF", dir.file("admserv.conf").c_str(), 1);
    setenv("ADMSERV_OBJ_CONF", dir.file("obj.conf").c_str(), 1);
    setenv("ADMSERV_SERVERS_DIR", dir.path().c_str(), 1);
    setenv("SERVER_NAMES", "web1", 1);
    setenv("CLASS_NAME", "vsclass1", 1);
    setenv("VS_ID", "vs1", 1);
}
