// The LDAP URL a session is opened on: its primary server, failover servers and base DN.
#pragma once

#include <string>
#include <vector>

#include "directory/ldap_handles.h"

struct ServerAddress {
    std::string host;
    int port;
};

struct SessionUrl {
    LdapUrlPtr primary;                  ///< the primary URL with the base DN, parsed
    std::vector<ServerAddress> servers;  ///< the primary server first, then the failover servers
};

/// Parses a URL in the combined failover form. 0; 144 for NULL; 145 when the text is not an LDAP URL,
/// does not parse, or its primary server has no port. A failover server without a port
/// takes the primary's.
int parseSessionUrl(const char* text, SessionUrl* url);

/// The servers as the URI list that ldap_initialize tries in turn.
std::string serverUriList(const SessionUrl& url);

/// True when the LDAP URL (as a referral names it) points at one of the servers.
bool namesSessionServer(const SessionUrl& url, const char* otherUrl);
