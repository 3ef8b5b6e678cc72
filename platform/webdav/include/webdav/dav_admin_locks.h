// Administration of the WebDAV lock database: listing and clearing the
// direct locks of a URI.
//
// The lock database is a text file, one lock per line, fields separated by tabs:
//   <lock URL> <scope> <expiry> <token> [<owner>]
// scope: an int; expiry: epoch seconds, 0 = never; token: 32 hex digits, or
// empty for none; owner: absent for none. Lines starting with "#" and empty
// lines are skipped. A direct lock of a URI is a lock whose URL is that URI.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct orws_dav_locktoken {
    unsigned char uuid[16];
} orws_dav_locktoken;

typedef struct orws_dav_lock {
    int scope;
    int64_t expiry;              ///< epoch seconds; 0: never expires
    orws_dav_locktoken* token;   ///< NULL: none
    char* url;
    char* owner;                 ///< NULL: none
    struct orws_dav_lock* next;
} orws_dav_lock;

enum { ORWS_DAV_LOCKTOKEN_TEXT_SIZE = 64 };

/// Fills *locks with the URI's direct locks in file order (NULL: none) and
/// returns 0; or sets *error to a text and returns -1.
int orws_dav_admin_get_direct_locks_for_uri(const char* lockDb, const char* uri, orws_dav_lock** locks,
                                            char** error);
/// Removes the URI's direct locks; when token is not NULL and not empty, only
/// the lock with that token text (as formatted below). Returns 0, or sets
/// *error and returns -1 with the database unchanged.
int orws_dav_admin_clear_direct_locks_for_uri(const char* lockDb, const char* uri, const char* token,
                                              char** error);
/// Writes the token as 8-4-4-4-12 lower-case hex digits into a buffer of
/// ORWS_DAV_LOCKTOKEN_TEXT_SIZE bytes.
void orws_dav_admin_format_locktoken(char* buffer, const orws_dav_locktoken* token);
void orws_dav_admin_destroy_locks_memory(orws_dav_lock* locks);
void orws_dav_admin_destroy_errmsg_memory(char* error);

#ifdef __cplusplus
}
#endif
