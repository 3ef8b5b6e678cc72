// Distinguished names taken apart and put together by libldap's DN functions.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

/// The RDNs of a DN as LDAPv3 texts, first (leaf) first; nothing when it does not parse.
std::optional<std::vector<std::string>> splitDn(const char* dn);

/// The attribute types and decoded values of the DN's first RDN (several for "a=1+b=2").
std::vector<std::pair<std::string, std::string>> firstRdnValues(const char* dn);

/// "type=value" with the value escaped as an RDN value.
std::string makeRdn(const char* type, std::string_view value);

/// The RDNs joined with ", ".
std::string joinDn(const std::vector<std::string>& rdns);
