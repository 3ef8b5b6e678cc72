/*
 * Lets libldap escape the value by its length, so embedded NUL bytes are covered, and returns an
 * empty string when libldap fails.
 */
#include "directory/ldap_filter.h"

#include <ldap.h>

#include "directory/ldap_handles.h"

std::string escapeFilterValue(std::string_view value) {
    berval in{static_cast<ber_len_t>(value.size()), const_cast<char*>(value.data())};
    berval out{0, nullptr};
    if (ldap_bv2escaped_filter_value(&in, &out) != 0) {
        return std::string();
    }
    // Frees libldap's buffer after the return value has been copied.
    LdapText owner(out.bv_val);
    return std::string(out.bv_val, out.bv_len);
}
