// LdapStatus: the result code and message of one directory operation.
#pragma once

#include "foundation/vr_string.h"

/// The library's own result codes, above the range of LDAP result codes.
enum DirectoryResultCode {
    DIRECTORY_BAD_ARGUMENT = 144,
    DIRECTORY_BAD_URL = 145,
    DIRECTORY_NOT_AUTHORIZED = 146,
    DIRECTORY_NO_SUCH_OBJECT = 147,
    DIRECTORY_NO_ATTRIBUTES = 148,
    DIRECTORY_NO_ROOT_SUFFIX = 149,
    DIRECTORY_CANNOT_VERIFY = 150,
    DIRECTORY_CANNOT_CONNECT = 151,
    DIRECTORY_NOT_FOUND = 153,
    DIRECTORY_NOT_SERVER_INSTANCE = 154,
    DIRECTORY_NO_ADMIN_DOMAIN = 155,
    DIRECTORY_NO_PARENT = 159,
};

class LdapStatus {
public:
    LdapStatus();
    /// message = text of the code + "." + detail
    LdapStatus(int code, const char* detail);
    LdapStatus(const LdapStatus& other) = default;
    LdapStatus& operator=(const LdapStatus& other) = default;

    /// message = text of the code
    void setCode(int code);
    /// The three "Ldap Error Information" lines on standard output; nothing for 0.
    void print() const;

    int code;
    VRString message;
};

/// Codes of the library's own failures (bad URL, no connection, nothing found, ...)
/// and of authorization failures, folded as the installer screens report them.
LdapStatus mapLdapError(int ldapCode);

/// The text of a result code: ours for 144 to 159, otherwise libldap's.
const char* ldapErrorText(int code);

/// libldap reports client-side failures (server down, timeout, ...) as negative
/// numbers; the directory library numbers them from 0x51 on, as LDAP SDKs did,
/// so that they fall into the connection-error range.
int fromLibldapCode(int libldapCode);
