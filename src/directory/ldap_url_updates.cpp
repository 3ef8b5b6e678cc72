/*
 * Opens a directory session from a URL and credentials, runs one file update on it and hands back
 * a single int code, so a caller needs no session of its own.
 */
#include "directory/ldap_session.h"
#include "directory/ldap_url_operations.h"
#include "directory/ldif_import.h"
#include "directory/schema_updater.h"

namespace {

/// Runs the update on a session opened for the user; the session's status when it cannot open.
template <typename Update>
int withSession(const char* url, const char* user, const char* password, Update update) {
    // Declared before the session, which receives its address, so that it outlives the session.
    LdapStatus status;
    LdapSession session(&status, url, user, password, nullptr, nullptr);
    return status.code != 0 ? status.code : update(&session);
}

}  // namespace

// No class suffix is passed on, so vrClassname values stay as they are in the file.
int importLdifFile(const char* url, const char* base, const char* user, const char* password, const char* file) {
    return withSession(url, user, password,
                       [&](LdapSession* session) { return importLdif(session, base, file, nullptr); });
}

int updateSchemaFile(const char* url, const char* user, const char* password, const char* file) {
    return withSession(url, user, password, [&](LdapSession* session) { return updateSchema(session, file); });
}
