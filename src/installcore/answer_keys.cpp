/*
 * Defines named string constants, most of them setting names such as ServerRoot, plus the default
 * value admin.
 */
#include "installcore/answer_keys.h"

// Const pointers at namespace scope are private to their source file unless declared extern
// beforehand, so any such declarations must come first.
const char* const SERVER_ROOT = "ServerRoot";
const char* const MACHINE_NAME = "FullMachineName";
const char* const CONFIG_LDAP_URL = "ConfigDirectoryLdapURL";
const char* const TG_ADMIN_ID = "ConfigDirectoryAdminID";
const char* const TG_ADMIN_PWD = "ConfigDirectoryAdminPwd";
const char* const DS_ADMIN_DOMAIN = "AdminDomain";
const char* const KV_USER_ID = "KelvoraUserID";
const char* const KV_GROUP = "KelvoraGroup";
const char* const UG_LDAP_URL = "UserDirectoryLdapURL";
const char* const UG_ADMIN_ID = "UserDirectoryAdminID";
const char* const UG_ADMIN_PWD = "UserDirectoryAdminPwd";
const char* const INSTALL_TYPE = "InstallType";
const char* const INSTALL_WHICH = "InstallWhich";

const char* const DEFAULT_ADMINUSER = "admin";
