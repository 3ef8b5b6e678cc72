// The server root's record of its configuration directory: the URL, the
// administrator and the administration domain in shared/config.
#pragma once

#include <functional>
#include <string>

/// Relative to the server root.
inline constexpr char LDAP_CONF[] = "shared/config/ldap.conf";
inline constexpr char DBSWITCH_CONF[] = "shared/config/dbswitch.conf";
inline constexpr char DS_CONF[] = "shared/config/ds.conf";

extern "C" {
/// Fills each output that is not NULL with a new text (free with freeString),
/// or NULL when the server root records none: the URL from ldap.conf's
/// ConfigURL (else dbswitch.conf's directory default), with %XX escapes
/// decoded; the administrator from ldap.conf's admnm; the domain from
/// ldap.conf's AdminDomain (else the first RDN value of ds.conf's). Each file is read
/// by readRegularFile, at most CONF_FILE_LIMIT bytes of it.
void readConfigDirectoryInfo(const char* serverRoot, char** url, char** adminId, char** adminDomain);
}

/// Reads the connection file at relativePath below serverRoot into content; false when it is
/// missing or not to be read, which reads as a file without values.
using ConnectionFileReader =
    std::function<bool(const char* serverRoot, const char* relativePath, std::string& content)>;

/// readConfigDirectoryInfo with the files read by read, each at most once.
void readConfigDirectoryInfoWith(const ConnectionFileReader& read, const char* serverRoot, char** url,
                                 char** adminId, char** adminDomain);

/// Rewrites the lines for each value that is not NULL: the URL as dbswitch.conf's
/// directory default, the administrator as ldap.conf's admnm, the domain as
/// ds.conf's AdminDomain. Every rewrite is tried; the result is that of the
/// first one that failed (replaceConfigLines codes), 0 when all succeeded.
int writeConfigDirectoryInfo(const char* serverRoot, const char* url, const char* adminId, const char* adminDomain);
