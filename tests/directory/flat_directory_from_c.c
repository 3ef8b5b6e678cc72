/* The flat interface used from C: opens a session, reads the entry at dn and returns
   the read's code (or the session's when it does not open). */
#include "directory/flat_directory.h"

int readEntryFromC(const char* url, const char* dn) {
    LdapSession* session = 0;
    int code = createLdapSession(&session, url, 0, 0, 0, 0);
    if (code != 0) {
        return code;
    }
    LdapEntry* entry = createLdapEntry(session);
    code = ldapEntryRetrieve(entry, dn);
    destroyLdapEntry(entry);
    destroyLdapSession(session);
    return code;
}
