// Names and texts of the configuration directory's tree, shared by the directory operations.
#pragma once

// DEFAULT_ROOT_DN comes from the foundation, with the URL helpers that use it.
#include "foundation/ldap_url_text.h"

extern const char* const LDAP_PATHSEP;
extern const char* const OBJECT_CLASS_FILTER;
extern const char* const GROUP_OBJECT_CLASS;
extern const char* const DEFAULT_KV_CONTAINER_RDN;
extern const char* const DEFAULT_KV_CONTAINER_FILTER;
extern const char* const DEFAULT_ADMIN_GROUP;
extern const char* const DEFAULT_ADMIN_GROUP_OBJECT;
extern const char* const DEFAULT_GLOBAL_PREFS;
extern const char* const DEFAULT_GLOBAL_PREFS_RDN;
extern const char* const DEFAULT_GLOBAL_PREFS_OBJECT;
extern const char* const DEFAULT_USER_DIRINFO;
extern const char* const DEFAULT_USER_DIRINFO_RDN;
extern const char* const DEFAULT_USER_DIRINFO_OBJECT;
