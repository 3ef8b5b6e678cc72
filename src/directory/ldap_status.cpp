/*
 * Brings libldap's codes and the library's own codes into one positive numbering and finds their
 * texts. A libldap result first goes through fromLibldapCode, then mapLdapError folds it into the
 * groups callers see and wraps it in an LdapStatus. ldapErrorText reverses the first step to reach
 * libldap's text.
 */
#include "directory/ldap_status.h"

#include <cstdio>
#include <string>

#include <ldap.h>

namespace {

constexpr int kClientCodeBase = 0x50;
constexpr int kLastClientCode = 0x61;  // referral limit exceeded

// Null means the code is not one of ours, and ldapErrorText goes on to libldap.
const char* ownErrorText(int code) {
    switch (code) {
    case DIRECTORY_BAD_ARGUMENT: return "Bad argument";
    case DIRECTORY_BAD_URL: return "Not a valid LDAP URL with a port";
    case DIRECTORY_NOT_AUTHORIZED: return "Insufficient authorization";
    case DIRECTORY_NO_SUCH_OBJECT: return "No such user or entry";
    case DIRECTORY_NO_ATTRIBUTES: return "The entry has no attributes";
    case DIRECTORY_NO_ROOT_SUFFIX: return "The configuration root entry is missing";
    case DIRECTORY_CANNOT_VERIFY: return "The entry cannot be verified";
    case DIRECTORY_CANNOT_CONNECT: return "Cannot connect to the directory server";
    case DIRECTORY_NOT_FOUND: return "Nothing found";
    case DIRECTORY_NOT_SERVER_INSTANCE: return "The entry is not a server instance entry";
    case DIRECTORY_NO_ADMIN_DOMAIN: return "The administration domain or its Global Preferences entry is missing";
    case DIRECTORY_NO_PARENT: return "The DN has no parent";
    default: return nullptr;
    }
}

}  // namespace

const char* ldapErrorText(int code) {
    if (const char* own = ownErrorText(code)) {
        return own;
    }
    // 0x50 itself is excluded because it is the server's result code "other", which libldap knows
    // as a positive number. 0x55 turns back into -5, the timeout.
    if (code > kClientCodeBase && code <= kLastClientCode) {
        return ldap_err2string(kClientCodeBase - code);
    }
    return ldap_err2string(code);
}

// Server down, -1, becomes 0x51 (81); zero and positive codes pass unchanged.
int fromLibldapCode(int libldapCode) {
    return libldapCode < 0 ? kClientCodeBase - libldapCode : libldapCode;
}

LdapStatus::LdapStatus() : code(0) {}

// With an empty or null detail the message still ends in the dot: "Bad argument."
LdapStatus::LdapStatus(int code, const char* detail) : code(code) {
    message = std::string(ldapErrorText(code)).append(".").append(detail ? detail : "").c_str();
}

void LdapStatus::setCode(int newCode) {
    code = newCode;
    message = ldapErrorText(newCode);
}

void LdapStatus::print() const {
    if (code == 0) {
        return;
    }
    const char* text = message.data();
    std::printf("-------- Ldap Error Information --------\n");
    std::printf(" Error Code:       %d\n", code);
    std::printf(" Error Message:    %s\n", text ? text : "");
}

LdapStatus mapLdapError(int ldapCode) {
    int code = ldapCode;
    // Matches 0x50 to 0x5F, so 81 becomes 151, while 0x60 and 0x61 keep their numbers. Codes 144
    // to 159 match no branch, so mapping a code twice changes nothing.
    if ((ldapCode & ~0x0F) == 0x50) {
        code = DIRECTORY_CANNOT_CONNECT;
    } else if (ldapCode == LDAP_PARTIAL_RESULTS) {
        code = DIRECTORY_CANNOT_VERIFY;
    } else if (ldapCode == LDAP_NO_SUCH_OBJECT) {
        code = DIRECTORY_NO_SUCH_OBJECT;
    } else if (ldapCode == LDAP_STRONG_AUTH_REQUIRED || ldapCode == LDAP_INAPPROPRIATE_AUTH ||
               ldapCode == LDAP_INVALID_CREDENTIALS || ldapCode == LDAP_INSUFFICIENT_ACCESS) {
        code = DIRECTORY_NOT_AUTHORIZED;
    }
    return LdapStatus(code, "");
}
