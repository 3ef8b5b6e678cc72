// What a server root records about its servers: run-as user and group,
// administration server name and process.
#pragma once

#include "foundation/vr_string.h"

/// The administration server's configuration, relative to the server root.
inline constexpr char DEFAULT_ADMINCONF[] = "admin-serv/config/vr-admin.conf";
/// The suite users file, relative to the server root.
inline constexpr char DEFAULT_KVUSERCONF[] = "shared/config/kvusers.conf";
/// The administration server's adm.conf, relative to the server root.
inline constexpr char ADMIN_ADM_CONF[] = "admin-serv/config/adm.conf";

/// Each reader answers the empty string when the file is missing or empty or
/// the key is absent.
VRString adminServerName(const char* serverRoot);
VRString serverUser(const char* serverRoot);
VRString serverGroup(const char* serverRoot);
VRString adminSiePid(const char* serverRoot);
