// Key names of a component's .inf description (and of its sub-component sections).
#pragma once

// Gives the key names external linkage, so that their users share one spelling; Product passes
// several of them to its lookups.
extern const char* const PKG_NAME;
// Product::hasNickname compares this value without regard to case.
extern const char* const PKG_NICKNAME;
extern const char* const PKG_VERSION;
extern const char* const PKG_REVISION;
extern const char* const PKG_BUILDNUMBER;
extern const char* const PKG_SECURITY;
extern const char* const PKG_COMPATIBLE;
extern const char* const PKG_DEPENDENCIES;
extern const char* const PKG_COMPONENTS;
extern const char* const PKG_ARCHIVE;
// Counts as set only when the value is "True" in any letter case, as does the mandatory key.
extern const char* const PKG_CHECKED;
extern const char* const PKG_MANDATORY;
// A missing value does not hide the component; a value other than "True" does.
extern const char* const PKG_VISIBLE;
// Product::type maps "Patch" to 2, "Update" to 1 and other values to 0.
extern const char* const PKG_TYPE;
extern const char* const PKG_APPLYTO;
extern const char* const PKG_PATCHES;
extern const char* const PKG_USELDAP;
extern const char* const PKG_USERDIR_AUTH;
extern const char* const PKG_ISQCON;
extern const char* const PKG_PREINSTALL;
extern const char* const PKG_POSTINSTALL;
extern const char* const PKG_PREUNINSTALL;
extern const char* const PKG_POSTUNINSTALL;
extern const char* const PKG_START_PROGRAM;
extern const char* const PKG_FORCE_XPRESS;
extern const char* const PKG_UPDATE_LDIF;
extern const char* const PKG_BACKUPFILES;
extern const char* const PKG_RESTOREFILES;
extern const char* const PKG_KEEPFILES;
extern const char* const PKG_KEEPDIRS;
extern const char* const PKG_SCHEMAVERSION;
extern const char* const PKG_VENDOR;
