/*
 * Turns a combined failover URL into a parsed primary URL and an ordered server list, then uses
 * that list to build the connection string and to recognize the session's own servers in other
 * URLs. Parsing is left to libldap, except for the question whether a port was written, which is
 * answered from the text.
 */
#include "directory/session_url.h"

#include <string_view>

#include "directory/failover_url.h"
#include "directory/ldap_status.h"
#include "foundation/ascii.h"

namespace {

LdapUrlPtr parseUrl(const std::string& text) {
    LDAPURLDesc* parsed = nullptr;
    if (!ldap_is_ldap_url(text.c_str()) || ldap_url_parse(text.c_str(), &parsed) != LDAP_URL_SUCCESS) {
        return nullptr;
    }
    return LdapUrlPtr(parsed);
}

/// libldap fills in a default port; whether one was written is judged from the text.
bool hasPort(std::string_view hostPort) {
    // The last colon starts a port only if it comes after a closing bracket: "[::1]:636" has a
    // port, "[::1]" has none, and neither does "host:" with nothing after the colon.
    size_t colon = hostPort.rfind(':');
    size_t bracket = hostPort.rfind(']');
    if (colon == std::string_view::npos || (bracket != std::string_view::npos && colon < bracket) ||
        colon + 1 == hostPort.size()) {
        return false;
    }
    for (char c : hostPort.substr(colon + 1)) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

std::string_view hostPortOf(std::string_view url) {
    size_t scheme = url.find("://");
    if (scheme == std::string_view::npos) {
        return std::string_view();
    }
    std::string_view rest = url.substr(scheme + 3);
    return rest.substr(0, rest.find_first_of("/?"));
}

}  // namespace

int parseSessionUrl(const char* text, SessionUrl* url) {
    if (text == nullptr) {
        return DIRECTORY_BAD_ARGUMENT;
    }
    FailoverUrl split = splitFailoverUrl(text);
    LdapUrlPtr primary = parseUrl(split.primary);
    if (!primary || primary->lud_host == nullptr || !hasPort(hostPortOf(split.primary))) {
        return DIRECTORY_BAD_URL;
    }
    std::vector<ServerAddress> servers{{primary->lud_host, primary->lud_port}};
    // Each item is a copy because a port may be appended. With primary port 390, "b" becomes
    // "b:390" while "c:391" stays, and both take the primary's scheme.
    for (std::string item : failoverItems(split.failoverList)) {
        if (!hasPort(item)) {
            item += ":" + std::to_string(primary->lud_port);
        }
        LdapUrlPtr failover = parseUrl(std::string(primary->lud_scheme) + "://" + item);
        if (!failover || failover->lud_host == nullptr) {
            return DIRECTORY_BAD_URL;
        }
        servers.push_back(ServerAddress{failover->lud_host, failover->lud_port});
    }
    // The output is written only here, so a failed parse leaves the caller's SessionUrl as it was.
    url->primary = std::move(primary);
    url->servers = std::move(servers);
    return 0;
}

std::string serverUriList(const SessionUrl& url) {
    std::string list;
    for (const ServerAddress& server : url.servers) {
        if (!list.empty()) {
            list += " ";
        }
        bool ipv6 = server.host.find(':') != std::string::npos;
        list += std::string(url.primary->lud_scheme) + "://" + (ipv6 ? "[" + server.host + "]" : server.host) +
                ":" + std::to_string(server.port);
    }
    return list;
}

bool namesSessionServer(const SessionUrl& url, const char* otherUrl) {
    LdapUrlPtr other = otherUrl ? parseUrl(otherUrl) : nullptr;
    if (!other || other->lud_host == nullptr) {
        return false;
    }
    for (const ServerAddress& server : url.servers) {
        // Host and port decide; scheme and base DN are ignored. Hosts are compared as text, so an
        // alias or an IP address of the same machine does not match.
        if (server.port == other->lud_port && asciiEqualsIgnoreCase(server.host, other->lud_host)) {
            return true;
        }
    }
    return false;
}
