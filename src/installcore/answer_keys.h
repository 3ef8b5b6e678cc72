// Key names of the answers document that setup and uninstall share with the component programs.
#pragma once

#include "foundation/answer_keys.h"

inline constexpr char SERVER_ROOT[] = "ServerRoot";
inline constexpr char MACHINE_NAME[] = "FullMachineName";
inline constexpr char CONFIG_LDAP_URL[] = "ConfigDirectoryLdapURL";
inline constexpr char TG_ADMIN_ID[] = "ConfigDirectoryAdminID";
inline constexpr char TG_ADMIN_PWD[] = "ConfigDirectoryAdminPwd";
inline constexpr char KV_USER_ID[] = "KelvoraUserID";
inline constexpr char KV_GROUP[] = "KelvoraGroup";
inline constexpr char UG_LDAP_URL[] = "UserDirectoryLdapURL";
inline constexpr char UG_ADMIN_ID[] = "UserDirectoryAdminID";
inline constexpr char UG_ADMIN_PWD[] = "UserDirectoryAdminPwd";
inline constexpr char INSTALL_TYPE[] = "InstallType";
inline constexpr char INSTALL_WHICH[] = "InstallWhich";

/// The administrator ID offered when the answers name none.
inline constexpr char DEFAULT_ADMINUSER[] = "admin";
