// The administration domains of the configuration tree: finding, checking and preparing them.
#pragma once

#include "directory/directory_constants.h"

class LdapSession;

/// 0 when the root suffix and the domain (name or DN) can be read. 149 when the root
/// suffix is missing, 144 without a session or domain; else the failed read's code
/// (an unreachable server is reported as such).
int checkAdminDomain(LdapSession* session, const char* domain);

/// 0 when a child can be added below the DN and removed again, else the add's code.
int testWriteAccess(LdapSession* session, const char* dn);

/// New text (free with freeString or free): the ou value of the first administration
/// domain directly below the root suffix, read with the given credentials; NULL when
/// there is none or the directory cannot be read.
char* firstAdminDomain(const char* url, const char* user, const char* password);

/// 0 when the root suffix can be read, 149 when the directory does not hold it, else
/// the failure of reading it (no connection, say).
int checkRootSuffix(LdapSession* session);

/// Checks that the domain (or, for NULL, the first suite-servers container) can be
/// written and prepares its Global Preferences. 149 without the root suffix, 155 when
/// the domain or container is missing, else the write probe's or the preparation's code.
int ensureAdminDomain(LdapSession* session, const char* domain);

/// Adds the domain's Global Preferences entry, or makes an existing one carry exactly
/// the library's ACIs and description; the add's or replace's code.
int ensureGlobalPreferences(LdapSession* session, const char* domain);

/// checkAdminDomain on an anonymous session opened for the call; a session that cannot
/// be opened gives its own code.
int createSessionAndCheckDomain(const char* url, const char* domain);
