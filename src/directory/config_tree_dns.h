// The DNs of the configuration tree, composed from names with their values escaped.
#pragma once

#include <optional>
#include <string>

/// The domain text unchanged when it holds "=" or ","; else "ou=<name>, o=VelmoraRoot".
std::string configDomainDn(const char* domain);
/// "ou=Global Preferences, <domain DN>"
std::string globalPreferencesDn(const char* domain);
/// "cn=UserDirectory, ou=Global Preferences, <domain DN>"
std::string userDirectoryInfoDn(const char* domain);
/// "cn=<host>, <domain DN>"
std::string hostDn(const char* host, const char* domain);
/// "cn=<name>, <parent DN>"
std::string childDn(const char* cn, const std::string& parentDn);

/// The DN in LDAPv3 form without blanks after the commas, as the server returns DNs;
/// nothing when it does not parse.
std::optional<std::string> normalizedDn(const char* dn);
/// The DN of the entry one level up, found with the DN parser (escaped commas stay
/// inside their values); nothing for a DN of one RDN or one that does not parse.
std::optional<std::string> parentDn(const char* dn);
