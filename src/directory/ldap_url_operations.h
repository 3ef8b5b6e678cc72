// Directory operations that work from an LDAP URL, or a host and port, alone: each opens
// its own connection and closes it before returning.
#pragma once

/// How long the bind test waits for its base search.
constexpr int BIND_TEST_SEARCH_SECONDS = 10;

/// 1 when a connection, a simple bind and a base-scope search of base succeed, else 0.
/// A bind DN without a password fails (it would be an unauthenticated bind); neither
/// binds anonymously.
int testLdapBind(const char* host, int port, const char* base, const char* bindDN, const char* password);
/// testLdapBind with another limit for the search.
int testLdapBindWithin(const char* host, int port, const char* base, const char* bindDN, const char* password,
                       int searchSeconds);

/// 1 when a session on "ldap://host:port/base" (the base URL-encoded) can be created for
/// the user text and password. With returnBoundDN, *user is then replaced by a new copy
/// of the DN the session bound as (the old text is freed with freeString).
int createSessionOnHost(const char* host, int port, const char* base, char** user, const char* password,
                        int returnBoundDN);

/// 1 when the URL ("ldap://host[:port][/base]") parses: new texts of the host and of the
/// base (none when the URL names no base; free with freeString) and the port (libldap's
/// default when the URL names none). A NULL URL gives 0 and leaves the outputs alone;
/// any other failure gives 0 with no host, no base and port 0.
int parseLdapUrl(const char* url, char** host, int* port, char** base);

/// Opens a session on the URL for the user and password (its status code when that
/// fails) and merges the LDIF file's records below the base (NULL: none).
int importLdifFile(const char* url, const char* base, const char* user, const char* password, const char* file);
/// Opens a session likewise and applies the schema definition file in replace mode.
int updateSchemaFile(const char* url, const char* user, const char* password, const char* file);

/// The DN with every byte but letters, digits, "-._~", "=" and "," written as %XX, so
/// that it stands in a URL as one base DN.
char* encodeUrlDn(const char* dn);
