// Waiting until a write shows in the directory: at most 5 tries, 5 seconds apart.
#pragma once

class LdapSession;

/// Blocks the caller between two tries; tests replace it to keep the waits short.
using WaitPause = void (*)(int seconds);
/// Makes the waits pause with the function (NULL: the real sleep); returns the one used before.
WaitPause setWaitPause(WaitPause pause);

/// 1 when the entry exists (and, with attribute and value, holds the value, compared
/// without regard to case), 0 when it still does not after the last try. 1 at once
/// for a NULL session or DN.
int waitUntilVisible(LdapSession* session, const char* dn, const char* attribute, const char* value);
/// 1 when the entry no longer exists, 0 when it is still there after the last try;
/// 1 at once for a NULL DN.
int waitUntilGone(LdapSession* session, const char* dn);
