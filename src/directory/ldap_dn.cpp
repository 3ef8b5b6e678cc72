/*
 * Converts between DN texts and their parts. The readers parse with libldap, so an escaped
 * separator inside a value does not split it, and they keep the parsed form only until its parts
 * are copied into strings. makeRdn builds one escaped RDN, while joinDn strings finished RDNs
 * together and adds no escaping itself.
 */
#include "directory/ldap_dn.h"

#include <ldap.h>

#include "directory/directory_constants.h"
#include "directory/ldap_handles.h"

namespace {

LdapDnPtr parseDn(const char* dn) {
    LDAPDN parsed = nullptr;
    if (dn == nullptr || ldap_str2dn(dn, &parsed, LDAP_DN_FORMAT_LDAPV3) != LDAP_SUCCESS) {
        return nullptr;
    }
    return LdapDnPtr(parsed);
}

std::optional<std::string> rdnText(LDAPRDN rdn) {
    char* text = nullptr;
    if (ldap_rdn2str(rdn, &text, LDAP_DN_FORMAT_LDAPV3) != LDAP_SUCCESS) {
        return std::nullopt;
    }
    // libldap allocated the text; the owner frees it once the copy is made.
    LdapText owner(text);
    return std::string(text);
}

}  // namespace

std::optional<std::vector<std::string>> splitDn(const char* dn) {
    LdapDnPtr parsed = parseDn(dn);
    if (!parsed) {
        return std::nullopt;
    }
    std::vector<std::string> rdns;
    for (LDAPRDN* rdn = parsed.get(); *rdn != nullptr; ++rdn) {
        std::optional<std::string> text = rdnText(*rdn);
        // One RDN that cannot be written voids the whole list, so a caller never gets a shortened
        // DN.
        if (!text) {
            return std::nullopt;
        }
        rdns.push_back(*text);
    }
    return rdns;
}

std::vector<std::pair<std::string, std::string>> firstRdnValues(const char* dn) {
    std::vector<std::pair<std::string, std::string>> values;
    LdapDnPtr parsed = parseDn(dn);
    if (!parsed || parsed.get()[0] == nullptr) {
        return values;
    }
    for (LDAPAVA** ava = parsed.get()[0]; *ava != nullptr; ++ava) {
        // Type and value are built by length, because a decoded value may hold zero bytes.
        values.emplace_back(std::string((*ava)->la_attr.bv_val, (*ava)->la_attr.bv_len),
                            std::string((*ava)->la_value.bv_val, (*ava)->la_value.bv_len));
    }
    return values;
}

std::string makeRdn(const char* type, std::string_view value) {
    LDAPAVA ava{};
    ava.la_attr = berval{static_cast<ber_len_t>(std::char_traits<char>::length(type)), const_cast<char*>(type)};
    // The view need not end in a zero byte, so its length goes along; the cast only satisfies
    // berval's non-const pointer.
    ava.la_value = berval{static_cast<ber_len_t>(value.size()), const_cast<char*>(value.data())};
    ava.la_flags = LDAP_AVA_STRING;
    LDAPAVA* rdn[] = {&ava, nullptr};
    std::optional<std::string> text = rdnText(rdn);
    // A failed conversion comes back as an empty text, which the caller has to check for.
    return text.value_or(std::string());
}

std::string joinDn(const std::vector<std::string>& rdns) {
    std::string dn;
    for (const std::string& rdn : rdns) {
        if (!dn.empty()) {
            dn += LDAP_PATHSEP;
        }
        dn += rdn;
    }
    return dn;
}
