// The DNs of the configuration tree, composed from names with their values escaped.
#pragma once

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
