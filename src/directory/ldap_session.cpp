/*
 * Opens a directory connection, proves it with an anonymous bind, reads the server's version and
 * then authenticates the user. A DN is bound directly, while a user ID is first searched under the
 * URL's base; below the configuration root, the administration domains' user directories can be
 * tried through nested sessions. handle_ and url_ are set and cleared together, so the accessors
 * depend on the session being open. lastBindDN_ and lastPassword_ must be current before a bind,
 * because rebindProc reads them while libldap follows a referral.
 */
#include "directory/ldap_session.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "directory/directory_constants.h"
#include "directory/ldap_connection.h"
#include "directory/ldap_entry.h"
#include "directory/ldap_filter.h"
#include "directory/user_directory_info.h"
#include "foundation/ascii.h"

namespace {

/// How long the version probe waits for a server that accepted the bind.
constexpr int kVersionProbeSeconds = 10;

// Shared by all sessions: a change affects each version probe that starts afterwards.
int versionProbeSeconds = kVersionProbeSeconds;

bool isEmpty(const char* text) {
    return text == nullptr || *text == '\0';
}

/// A simple bind with libldap's result code. Without a password it is anonymous,
/// whatever the DN, so that an unauthenticated bind never stands in for a real one.
int librarySimpleBind(LDAP* ld, const char* dn, const char* password) {
    berval credentials{0, nullptr};
    if (isEmpty(password)) {
        dn = nullptr;
    } else {
        credentials = berval{static_cast<ber_len_t>(std::strlen(password)), const_cast<char*>(password)};
    }
    return ldap_sasl_bind_s(ld, dn, LDAP_SASL_SIMPLE, &credentials, nullptr, nullptr, nullptr);
}

// Gives the code in the directory library's numbering. noteTimeOut must follow directly, before
// another call can overwrite errno.
int simpleBind(LDAP* ld, const char* dn, const char* password) {
    errno = 0;  // tells a connection that timed out from one refused
    return fromLibldapCode(librarySimpleBind(ld, dn, password));
}

}  // namespace

// Zero and negative values restore the built-in limit, so passing the returned value back later
// undoes a change.
int setVersionProbeSeconds(int seconds) {
    int previous = versionProbeSeconds;
    versionProbeSeconds = seconds > 0 ? seconds : kVersionProbeSeconds;
    return previous;
}

LdapSession::LdapSession(LdapStatus* status, const char* url, const char* user, const char* password,
                         const char* defaultBindDN, const char* defaultPassword)
    : LdapSession(status, url, user, password, defaultBindDN, defaultPassword, DomainFallback::allowed) {}

// The last bind starts out as the default one, so a referral met during the user ID search is
// followed with the default credentials. The version is read before authenticate, which closes the
// connection when it fails.
LdapSession::LdapSession(LdapStatus* status, const char* url, const char* user, const char* password,
                         const char* defaultBindDN, const char* defaultPassword, DomainFallback fallback)
    : defaultBindDN_(defaultBindDN),
      defaultPassword_(defaultPassword),
      lastBindDN_(defaultBindDN),
      lastPassword_(defaultPassword),
      fallback_(fallback) {
    LdapStatus result = open(url);
    if (result.code == 0) {
        readServerVersion();
        if (!isEmpty(user)) {
            result = authenticate(user, password);
        }
    }
    if (status != nullptr) {
        *status = result;
    }
}

LdapSession::~LdapSession() = default;

// Drops the connection and the URL but leaves timedOut_ set, so a caller can still ask why the
// session ended.
void LdapSession::close() {
    handle_.reset();
    url_ = SessionUrl();
}

// Closes the old connection first and stores the new one only after the anonymous bind succeeds,
// so a failure at any step leaves the session closed.
LdapStatus LdapSession::open(const char* url) {
    close();
    SessionUrl parsed;
    int code = parseSessionUrl(url, &parsed);
    if (code != 0) {
        return mapLdapError(code);
    }
    LdapHandle handle = openLdapConnection(serverUriList(parsed));
    if (!handle) {
        return mapLdapError(DIRECTORY_CANNOT_CONNECT);
    }
    code = noteTimeOut(simpleBind(handle.get(), nullptr, nullptr));
    if (code == 0) {
        handle_ = std::move(handle);
        url_ = std::move(parsed);
    }
    return mapLdapError(code);
}

// Takes the text between the first slash and the next space: "Name/5.2 B1" gives "5.2". A missing
// attribute counts as "4.0" and a value without a slash as "3.0", so a failed probe does not fail
// the session.
void LdapSession::readServerVersion() {
    LdapEntry monitor(this);
    monitor.setTimeLimit(versionProbeSeconds);
    monitor.retrieve("cn=monitor");
    const LdapAttributeTable::Attribute* version = monitor.attributes().find("Version");
    if (version == nullptr || version->values.empty()) {
        serverVersion_ = "4.0";
        return;
    }
    const std::string& text = version->values.front();
    size_t slash = text.find('/');
    if (slash == std::string::npos) {
        serverVersion_ = "3.0";
        return;
    }
    std::string number = text.substr(slash + 1);
    serverVersion_ = number.substr(0, number.find(' ')).c_str();
}

// On any failure, an empty user or password included, the connection is closed; the caller must
// call open before trying again.
LdapStatus LdapSession::authenticate(const char* user, const char* password) {
    if (!handle_) {
        return mapLdapError(DIRECTORY_CANNOT_CONNECT);
    }
    int code = DIRECTORY_BAD_ARGUMENT;
    if (!isEmpty(user) && !isEmpty(password)) {
        // Registered before the first bind with credentials. libldap keeps this address, so the
        // session must stay where it is while the connection lives.
        ldap_set_rebind_proc(handle(), rebindProc, this);
        // A DN always holds "=", so a user ID containing "=" or "," is taken for a DN and never
        // searched.
        if (std::strpbrk(user, "=,") != nullptr) {
            lastBindDN_ = user;
            lastPassword_ = password;
            code = noteTimeOut(simpleBind(handle(), user, password));
            if (code == 0) {
                boundDN_ = user;
            }
        } else {
            code = authenticateUserId(user, password);
        }
    }
    if (code == 0) {
        boundPassword_ = password;
    } else {
        close();
    }
    return mapLdapError(code);
}

// Binds with the default credentials to search for the ID, then tries the password on each entry
// found; the first bind that succeeds decides the DN. When entries exist but none accepts the
// password, the result is LDAP_INSUFFICIENT_ACCESS, which mapLdapError turns into 146. The domains
// are tried only when the search itself gave nothing.
int LdapSession::authenticateUserId(const char* user, const char* password) {
    int code = noteTimeOut(simpleBind(handle(), defaultBindDN_.data(), defaultPassword_.data()));
    if (code != 0) {
        return code;
    }
    LdapEntry found(this);
    std::string filter = "(uid=" + escapeFilterValue(user) + ")";
    if (found.search(filter.c_str(), LDAP_SCOPE_SUBTREE, baseDN()).code == 0) {
        do {
            lastBindDN_ = found.dn();
            lastPassword_ = password;
            if (simpleBind(handle(), found.dn(), password) == 0) {
                boundDN_ = found.dn();
                return 0;
            }
        } while (found.next().code == 0);
        return LDAP_INSUFFICIENT_ACCESS;
    }
    if (fallback_ == DomainFallback::allowed && asciiEqualsIgnoreCase(baseDN(), DEFAULT_ROOT_DN)) {
        return authenticateInDomains(user, password);
    }
    return DIRECTORY_NOT_FOUND;
}

// Tries the domains in turn until one accepts the user. This session's own connection stays bound
// with the default credentials, although boundDN_ then names an entry of the other directory. When
// all fail, the last domain's code is returned: 146 followed by 151 gives 151.
int LdapSession::authenticateInDomains(const char* user, const char* password) {
    LdapEntry domains(this);
    LdapStatus status = domains.search("(objectclass=vrAdminDomain)", LDAP_SCOPE_ONELEVEL, baseDN());
    if (status.code != 0) {
        return status.code;
    }
    int code = DIRECTORY_NOT_FOUND;
    do {
        char* url = nullptr;
        char* bindDN = nullptr;
        char* bindPassword = nullptr;
        code = getUserDirectoryInfo(this, domains.dn(), &url, &bindDN, &bindPassword);
        if (code == 0) {
            LdapStatus userStatus;
            // DomainFallback::none ends the recursion after one level.
            LdapSession userDirectory(&userStatus, url, user, password, bindDN, bindPassword, DomainFallback::none);
            code = userStatus.code;
            if (code == 0) {
                boundDN_ = userDirectory.boundDN();
            }
        }
        // Runs for failed lookups too, which is why the three pointers start as null on each pass.
        std::free(url);
        std::free(bindDN);
        std::free(bindPassword);
    } while (code != 0 && domains.next().code == 0);
    return code;
}

// errno is read first, before anything else can change it. The comparisons use folded codes, so
// the argument must already have passed through fromLibldapCode.
int LdapSession::noteTimeOut(int code) {
    int error = errno;
    // libldap ends a connect that ran out of time as "server down", leaving ETIMEDOUT.
    if (code == fromLibldapCode(LDAP_TIMEOUT) || (code == fromLibldapCode(LDAP_SERVER_DOWN) && error == ETIMEDOUT)) {
        timedOut_ = true;
    }
    return code;
}

// The text belongs to url_ and is gone after close or open.
const char* LdapSession::host() const {
    return url_.primary ? url_.primary->lud_host : nullptr;
}

int LdapSession::port() const {
    return url_.primary ? url_.primary->lud_port : LDAP_PORT;
}

const char* LdapSession::baseDN() const {
    return url_.primary ? url_.primary->lud_dn : nullptr;
}

// A closed session is reported before bad arguments, so null arguments on it give 151, not 144.
int LdapSession::modify(const char* dn, LDAPMod** mods) {
    if (!handle_) {
        return DIRECTORY_CANNOT_CONNECT;
    }
    if (dn == nullptr || mods == nullptr) {
        return DIRECTORY_BAD_ARGUMENT;
    }
    return fromLibldapCode(ldap_modify_ext_s(handle(), dn, mods, nullptr, nullptr));
}

bool LdapSession::isOwnServer(const char* url) const {
    return url_.primary && namesSessionServer(url_, url);
}

// Returns libldap's own code unconverted, since libldap is the caller.
int rebindProc(LDAP* ld, const char* url, ber_tag_t, ber_int_t, void* session) {
    const LdapSession* owner = static_cast<const LdapSession*>(session);
    if (owner != nullptr && owner->isOwnServer(url)) {
        return librarySimpleBind(ld, owner->lastBindDN(), owner->lastPassword());
    }
    return librarySimpleBind(ld, nullptr, nullptr);
}
