// The combined LDAP URL form that names failover servers. Blanks separate servers
// only before the "/" that starts the base DN, which may itself hold blanks and "/":
// "ldap://h1:389 h2:390 h3:391/o=base" = primary "ldap://h1:389/o=base" + list "h2:390 h3:391".
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct FailoverUrl {
    std::string primary;       ///< the primary server's whole URL, base DN included
    std::string failoverList;  ///< host:port items separated by blanks; empty when none
};

FailoverUrl splitFailoverUrl(std::string_view combined);

/// The combined form of a stored URL and failover list: the list goes before the
/// "/" that starts the base DN, or at the end of a URL without a base.
std::string joinFailoverUrl(std::string_view url, std::string_view failoverList);

/// The items of a failover list.
std::vector<std::string> failoverItems(std::string_view failoverList);
