/*
 * Turns the bytes of a digest request into named fields and computes the digest that these call
 * for. The constructor fills the fields through one table of names and member pointers, and the
 * destructor walks the same table to release them. A field stays null when its parameter is absent
 * or empty, so isComplete has to pass before expectedResponse is called.
 */
#include "digest_request.h"

#include <cstring>

#include <slapi-plugin.h>

#include "foundation/ascii.h"
#include "request_parser.h"
#include "secret_wipe.h"

/// The request's parameters by name, in the order they are looked up.
const DigestRequest::Parameter DigestRequest::kParameters[] = {
    {"nonce", &DigestRequest::nonce_},     {"cnonce", &DigestRequest::cnonce_},
    {"user", &DigestRequest::user_},       {"realm", &DigestRequest::realm_},
    {"alg", &DigestRequest::alg_},         {"noncecount", &DigestRequest::noncecount_},
    {"method", &DigestRequest::method_},   {"qop", &DigestRequest::qop_},
    {"uri", &DigestRequest::uri_},         {"dn", &DigestRequest::dn_},
    {"passattr", &DigestRequest::passattr_}, {"cresponse", &DigestRequest::cresponse_},
};

DigestRequest::DigestRequest(const char* bytes, size_t length) {
    // The bytes need not end in a NUL, so the parser gets a terminated copy; a length of 0 gives
    // an empty text and leaves every field null.
    char* text = slapi_ch_malloc(length + 1);
    if (length > 0) {
        std::memcpy(text, bytes, length);
    }
    text[length] = '\0';
    char** elements = string_to_vec(text);
    slapi_ch_free(reinterpret_cast<void**>(&text));

    for (const Parameter& parameter : kParameters) {
        this->*parameter.field = get_var(elements, parameter.name);
    }
    // The fields hold copies made by get_var, so they outlive the vector.
    freeStringVector(&elements);
}

DigestRequest::~DigestRequest() {
    for (const Parameter& parameter : kParameters) {
        slapi_ch_free(reinterpret_cast<void**>(&(this->*parameter.field)));
    }
}

bool DigestRequest::isComplete() const {
    for (const char* required : {user_, realm_, nonce_, uri_, cresponse_, method_, dn_, passattr_}) {
        if (required == nullptr) {
            return false;
        }
    }
    if (qop_ != nullptr && (noncecount_ == nullptr || cnonce_ == nullptr)) {
        return false;
    }
    // The md5-sess form of H(A1) mixes in the client nonce, so it is required even without a qop.
    if (alg_ != nullptr && asciiEqualsIgnoreCase(alg_, "md5-sess") && cnonce_ == nullptr) {
        return false;
    }
    // H(A2) of "auth-int" needs the hash of the entity body, which the request does not carry;
    // other letter cases are an ordinary qop.
    return qop_ == nullptr || std::strcmp(qop_, "auth-int") != 0;
}

void DigestRequest::expectedResponse(const char* password, char response[kHashHexSize]) const {
    char ha1[kHashHexSize];
    DigestCalcHA1(alg_, user_, realm_, password, nonce_, cnonce_, ha1);
    DigestCalcResponse(ha1, nonce_, noncecount_, cnonce_, qop_, method_, uri_, nullptr, response);
    wipeSecret(ha1, sizeof ha1);
}
