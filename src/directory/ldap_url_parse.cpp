/*
 * Takes an LDAP URL apart into host, port and base, and encodes a DN for the way back into a URL.
 * Parsing checks the "//" by hand, leaves the rest to libldap and then insists on a host. Texts
 * are handed out as copies from copyString, so they outlive libldap's description.
 */
#include <cstdio>
#include <cstring>
#include <string>

#include "directory/ldap_handles.h"
#include "directory/ldap_url_operations.h"
#include "foundation/library_memory.h"

namespace {

void clearOutputs(char** host, int* port, char** base) {
    if (host) {
        *host = nullptr;
    }
    if (port) {
        *port = 0;
    }
    if (base) {
        *base = nullptr;
    }
}

// strchr also matches the terminating NUL, but encodeUrlDn stops before passing it.
bool keptInUrl(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || std::strchr("-._~=,", c);
}

}  // namespace

int parseLdapUrl(const char* url, char** host, int* port, char** base) {
    if (url == nullptr) {
        return 0;
    }
    // Cleared before the first check that can fail; each output pointer may be null.
    clearOutputs(host, port, base);
    const char* slash = std::strchr(url, '/');
    if (slash == nullptr || slash[1] != '/') {
        return 0;
    }
    std::string text = url;
    // A URL that ends after its host and port parses as one with an empty base.
    if (std::strchr(slash + 2, '/') == nullptr) {
        text += '/';
    }
    LDAPURLDesc* parsed = nullptr;
    if (!ldap_is_ldap_url(text.c_str()) || ldap_url_parse(text.c_str(), &parsed) != LDAP_URL_SUCCESS) {
        return 0;
    }
    // Frees the description on the missing-host return as well as on success.
    LdapUrlPtr owner(parsed);
    if (parsed->lud_host == nullptr || *parsed->lud_host == '\0') {
        return 0;
    }
    if (host) {
        *host = copyString(parsed->lud_host);
    }
    if (port) {
        *port = parsed->lud_port;
    }
    if (base && parsed->lud_dn != nullptr && *parsed->lud_dn != '\0') {
        *base = copyString(parsed->lud_dn);
    }
    return 1;
}

char* encodeUrlDn(const char* dn) {
    if (dn == nullptr) {
        return nullptr;
    }
    std::string encoded;
    for (const char* c = dn; *c; ++c) {
        // Unsigned, so a byte above 0x7F gives two digits: 0xC3 becomes "%C3". A space becomes
        // "%20".
        unsigned char byte = static_cast<unsigned char>(*c);
        if (keptInUrl(byte)) {
            encoded += *c;
        } else {
            char escape[4];
            std::snprintf(escape, sizeof escape, "%%%02X", byte);
            encoded += escape;
        }
    }
    return copyString(encoded.c_str());
}
