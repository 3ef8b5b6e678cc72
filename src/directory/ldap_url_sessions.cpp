/*
 * Tries out a host and port with a connection that lasts for one call. The bind test talks to
 * libldap directly, with one bind and one search, while createSessionOnHost runs a full
 * LdapSession and so also accepts user IDs. Both build their address with hostUri, and local
 * owners close the connection on every return.
 */
#include <cstring>
#include <memory>
#include <string>

#include "directory/directory_constants.h"
#include "directory/ldap_connection.h"
#include "directory/ldap_handles.h"
#include "directory/ldap_session.h"
#include "directory/ldap_url_operations.h"
#include "foundation/library_memory.h"

namespace {

bool isEmpty(const char* text) {
    return text == nullptr || *text == '\0';
}

std::string hostUri(const char* host, int port) {
    bool ipv6 = std::strchr(host, ':') != nullptr;
    return std::string("ldap://") + (ipv6 ? "[" : "") + host + (ipv6 ? "]" : "") + ":" + std::to_string(port);
}

struct FreeString {
    void operator()(char* text) const { freeString(text); }
};

}  // namespace

int testLdapBindWithin(const char* host, int port, const char* base, const char* bindDN, const char* password,
                       int searchSeconds) {
    // An empty base is accepted and reads the server's root entry; a null one is refused.
    if (isEmpty(host) || base == nullptr || (!isEmpty(bindDN) && isEmpty(password))) {
        return 0;
    }
    LdapHandle handle = openLdapConnection(hostUri(host, port));
    if (!handle) {
        return 0;
    }
    LDAP* ld = handle.get();
    berval credentials{0, nullptr};
    if (!isEmpty(password)) {
        credentials = berval{static_cast<ber_len_t>(std::strlen(password)), const_cast<char*>(password)};
    }
    if (ldap_sasl_bind_s(ld, isEmpty(bindDN) ? nullptr : bindDN, LDAP_SASL_SIMPLE, &credentials, nullptr, nullptr,
                         nullptr) != LDAP_SUCCESS) {
        return 0;
    }
    // Limits the search alone, not the connect or the bind.
    timeval limit{searchSeconds, 0};
    LDAPMessage* result = nullptr;
    int code = ldap_search_ext_s(ld, base, LDAP_SCOPE_BASE, OBJECT_CLASS_FILTER, nullptr, 0, nullptr, nullptr, &limit,
                                 LDAP_NO_LIMIT, &result);
    // Takes the result before the code is looked at, since libldap can return a message together
    // with an error.
    LdapMessagePtr owner(result);
    return code == LDAP_SUCCESS ? 1 : 0;
}

int testLdapBind(const char* host, int port, const char* base, const char* bindDN, const char* password) {
    return testLdapBindWithin(host, port, base, bindDN, password, BIND_TEST_SEARCH_SECONDS);
}

int createSessionOnHost(const char* host, int port, const char* base, char** user, const char* password,
                        int returnBoundDN) {
    if (isEmpty(host) || user == nullptr) {
        return 0;
    }
    // A null base is replaced by "", because encodeUrlDn returns null for null and the result is
    // appended to a string.
    std::unique_ptr<char, FreeString> encodedBase(encodeUrlDn(base ? base : ""));
    std::string url = hostUri(host, port) + "/" + encodedBase.get();
    LdapStatus status;
    // Without default credentials, the search for a user ID runs anonymously.
    LdapSession session(&status, url.c_str(), *user, password, nullptr, nullptr);
    if (status.code != 0) {
        return 0;
    }
    if (returnBoundDN) {
        // Reached only after success, so on a 0 result the caller's text is untouched.
        freeString(*user);
        *user = copyString(session.boundDN());
    }
    return 1;
}
