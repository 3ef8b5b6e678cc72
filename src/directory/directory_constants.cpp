/*
 * Defines the shared texts of the configuration tree; including the header first matters, as its
 * extern declarations give these const pointers the external linkage that other source files need.
 */
#include "directory/directory_constants.h"

const char* const LDAP_PATHSEP = ", ";
const char* const OBJECT_CLASS_FILTER = "(objectclass=*)";
const char* const GROUP_OBJECT_CLASS = "groupOfUniqueNames";
const char* const DEFAULT_KV_CONTAINER_RDN = "ou=VelmoraServers";
// Repeats the name in the container RDN above, so the two must change together.
const char* const DEFAULT_KV_CONTAINER_FILTER = "(&(objectclass=organizationalUnit)(ou=VelmoraServers))";
const char* const DEFAULT_ADMIN_GROUP = "Server Group";
const char* const DEFAULT_ADMIN_GROUP_OBJECT = "vrAdminGroup";
const char* const DEFAULT_GLOBAL_PREFS = "Global Preferences";
// Must name the same value as DEFAULT_GLOBAL_PREFS, which becomes the ou of the entry created at
// this RDN.
const char* const DEFAULT_GLOBAL_PREFS_RDN = "ou=Global Preferences";
const char* const DEFAULT_GLOBAL_PREFS_OBJECT = "organizationalUnit";
const char* const DEFAULT_USER_DIRINFO = "UserDirectory";
const char* const DEFAULT_USER_DIRINFO_RDN = "cn=UserDirectory";
const char* const DEFAULT_USER_DIRINFO_OBJECT = "vrDirectoryInfo";
