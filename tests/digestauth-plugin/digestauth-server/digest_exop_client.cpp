/*
 * Sends extended operations over one bound LDAP connection and waits for each answer. The
 * constructor creates the handle and binds, and send() then runs request, result and both parses
 * in turn, filling one ExopOutcome. If a step fails, send() returns early with that step's code
 * and leaves the OID and value unset. describe() turns an outcome into text for test messages.
 */
#include "digest_exop_client.h"

namespace digesttest {

std::string describe(const ExopOutcome& outcome) {
    return "code " + std::to_string(outcome.code) + " (" + ldap_err2string(outcome.code) + "), OID " +
           outcome.responseOid.value_or("(none)") + ", value \"" + outcome.responseValue.value_or("(none)") +
           "\", text \"" + outcome.errorText + "\"";
}

ExopClient::ExopClient(const std::string& url, const std::string& dn, const std::string& password) {
    LDAP* ld = nullptr;
    if (ldap_initialize(&ld, url.c_str()) != LDAP_SUCCESS) {
        // bindCode_ keeps its initial -1, so ok() is false.
        return;
    }
    ld_.reset(ld);
    // Extended operations exist only in LDAP version 3, so this has to be set before the bind.
    int version = LDAP_VERSION3;
    ldap_set_option(ld, LDAP_OPT_PROTOCOL_VERSION, &version);
    bindCode_ = bind(dn, password);
}

int ExopClient::bind(const std::string& dn, const std::string& password) {
    berval credentials{password.size(), const_cast<char*>(password.data())};
    return ldap_sasl_bind_s(ld_.get(), dn.empty() ? nullptr : dn.c_str(), LDAP_SASL_SIMPLE, &credentials, nullptr,
                            nullptr, nullptr);
}

ExopOutcome ExopClient::send(const std::string& oid, const std::string& value) {
    ExopOutcome outcome;
    berval requestValue{value.size(), const_cast<char*>(value.data())};
    int id = 0;
    outcome.code = ldap_extended_operation(ld_.get(), oid.c_str(), &requestValue, nullptr, nullptr, &id);
    if (outcome.code != LDAP_SUCCESS) {
        return outcome;
    }
    LDAPMessage* raw = nullptr;
    if (ldap_result(ld_.get(), id, LDAP_MSG_ALL, nullptr, &raw) <= 0) {
        ldap_get_option(ld_.get(), LDAP_OPT_RESULT_CODE, &outcome.code);
        return outcome;
    }
    LdapMessagePtr result(raw);
    char* text = nullptr;
    // The final 0 keeps the message alive: it is parsed again below and freed by result.
    if (ldap_parse_result(ld_.get(), raw, &outcome.code, nullptr, &text, nullptr, nullptr, 0) != LDAP_SUCCESS) {
        outcome.code = LDAP_DECODING_ERROR;
        return outcome;
    }
    outcome.errorText = text != nullptr ? text : "";
    ldap_memfree(text);
    char* responseOid = nullptr;
    berval* responseValue = nullptr;
    if (ldap_parse_extended_result(ld_.get(), raw, &responseOid, &responseValue, 0) == LDAP_SUCCESS) {
        if (responseOid != nullptr) {
            outcome.responseOid = responseOid;
        }
        if (responseValue != nullptr) {
            // Copied by length, since the value may contain zero bytes.
            outcome.responseValue = std::string(responseValue->bv_val, responseValue->bv_len);
        }
    }
    ldap_memfree(responseOid);
    ber_bvfree(responseValue);
    return outcome;
}

}  // namespace digesttest
