// Key names of the answers document that setup and uninstall share with the component programs.
#pragma once

extern const char* const SERVER_ROOT;
extern const char* const MACHINE_NAME;
extern const char* const CONFIG_LDAP_URL;
extern const char* const TG_ADMIN_ID;
extern const char* const TG_ADMIN_PWD;
extern const char* const DS_ADMIN_DOMAIN;
extern const char* const KV_USER_ID;
extern const char* const KV_GROUP;
extern const char* const UG_LDAP_URL;
extern const char* const UG_ADMIN_ID;
extern const char* const UG_ADMIN_PWD;
extern const char* const INSTALL_TYPE;
extern const char* const INSTALL_WHICH;

/// The administrator ID offered when the answers name none ("admin").
extern const char* const DEFAULT_ADMINUSER;
