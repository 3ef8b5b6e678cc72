// Values placed into LDAP search filters.
#pragma once

#include <string>
#include <string_view>

/// The value with "*", "(", ")", "\" and NUL written as "\" and two hex digits
/// (RFC 4515), so that it matches literally and cannot change the filter.
std::string escapeFilterValue(std::string_view value);
