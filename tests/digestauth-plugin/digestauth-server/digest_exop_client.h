// A small LDAP client for the digest extended operation that reports every
// outcome in full: result code, error text, response OID and value.
#pragma once

#include <optional>
#include <string>

#include "directory/ldap_handles.h"

namespace digesttest {

struct ExopOutcome {
    int code = -1;  ///< the LDAP result code, or libldap's negative client code
    std::string errorText;
    std::optional<std::string> responseOid;
    std::optional<std::string> responseValue;
};

/// "code 49 (Invalid credentials), OID ..., value "...", text "...""
std::string describe(const ExopOutcome& outcome);

class ExopClient {
public:
    /// Connects to url; an empty dn stays anonymous. ok() tells whether it worked.
    ExopClient(const std::string& url, const std::string& dn, const std::string& password);
    bool ok() const { return bindCode_ == 0; }
    int bindCode() const { return bindCode_; }

    ExopOutcome send(const std::string& oid, const std::string& value);
    /// One more simple bind on the same connection; the result code.
    int bind(const std::string& dn, const std::string& password);

private:
    LdapHandle ld_;
    int bindCode_ = -1;
};

}  // namespace digesttest
