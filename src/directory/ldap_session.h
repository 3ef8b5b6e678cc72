// LdapSession: an authenticated connection to a directory server, opened from an LDAP URL.
#pragma once

#include "directory/ldap_status.h"
#include "directory/session_url.h"
#include "foundation/vr_string.h"

/// Opens the URL (primary server, then its failover servers), binds anonymously, reads
/// the server's version and authenticates as a DN or as a user ID looked up under the
/// URL's base. A session whose opening or authentication failed holds no connection;
/// every operation on it reports an error.
class LdapSession {
public:
    /// user: a DN (a text holding "=" or ","), a user ID, or NULL for an anonymous session.
    /// An empty password counts as none: a user without a password fails with 144.
    LdapSession(LdapStatus* status, const char* url, const char* user, const char* password,
                const char* defaultBindDN, const char* defaultPassword);
    ~LdapSession();
    LdapSession(const LdapSession&) = delete;
    LdapSession& operator=(const LdapSession&) = delete;

    LdapStatus open(const char* url);
    LdapStatus authenticate(const char* user, const char* password);

    const char* host() const;
    int port() const;
    const char* baseDN() const;
    const char* boundDN() const { return boundDN_.data(); }
    const char* boundPassword() const { return boundPassword_.data(); }
    const char* serverVersion() const { return serverVersion_.data(); }
    const char* lastBindDN() const { return lastBindDN_.data(); }
    const char* lastPassword() const { return lastPassword_.data(); }

    /// ldap_modify on the connection; the LDAP result code, not folded by mapLdapError.
    int modify(const char* dn, LDAPMod** mods);

    /// True once the server left a bind of the session unanswered past the time limit
    /// (ldap_connection.h); the session is then closed.
    bool timedOut() const { return timedOut_; }

    /// The connection, NULL when the session is not connected.
    LDAP* handle() const { return handle_.get(); }
    /// True when a referral's URL names a server the session was opened on: only
    /// those receive the session's credentials when the library follows a referral.
    bool isOwnServer(const char* url) const;

private:
    /// Sessions opened on the user directories of the administration domains do not
    /// fall back to the domains again (a user directory may lie in the configuration tree).
    enum class DomainFallback { allowed, none };

    LdapSession(LdapStatus* status, const char* url, const char* user, const char* password,
                const char* defaultBindDN, const char* defaultPassword, DomainFallback fallback);

    int authenticateUserId(const char* user, const char* password);
    int authenticateInDomains(const char* user, const char* password);
    void readServerVersion();
    /// Records a bind that waited out its time limit; returns the code.
    int noteTimeOut(int code);
    void close();

    VRString boundDN_;
    VRString boundPassword_;
    VRString defaultBindDN_;
    VRString defaultPassword_;
    VRString lastBindDN_;
    VRString lastPassword_;
    VRString serverVersion_;
    LdapHandle handle_;
    SessionUrl url_;
    DomainFallback fallback_;
    bool timedOut_ = false;
};

/// Sets how long a new session's version probe waits for the server's answer (0: the
/// built-in 10 seconds); tests shorten it. Returns the limit used before.
int setVersionProbeSeconds(int seconds);

/// libldap's rebind callback for referrals: binds the new connection as the session's
/// last bind DN when the referral points at one of the session's own servers, otherwise
/// anonymously. Returns the bind's result.
int rebindProc(LDAP* ld, const char* url, ber_tag_t request, ber_int_t msgid, void* session);

extern "C" {
/// 0 when the user (DN or user ID) can bind with the password at the URL, else the
/// session's status code. Without user and password it checks that the URL opens.
int verifyLdapUser(const char* url, const char* user, const char* password);
int verifyLdapUserWithDefaults(const char* url, const char* user, const char* password,
                               const char* defaultBindDN, const char* defaultPassword);
}
