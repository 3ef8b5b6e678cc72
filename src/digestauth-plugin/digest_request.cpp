#include "digest_request.h"

#include <cstring>

#include <slapi-plugin.h>

#include "foundation/ascii.h"
#include "request_parser.h"
#include "secret_wipe.h"

DigestRequest::DigestRequest(const char* bytes, size_t length) {
    char* text = slapi_ch_malloc(length + 1);
    if (length > 0) {
        std::memcpy(text, bytes, length);
    }
    text[length] = '\0';
    char** elements = string_to_vec(text);
    slapi_ch_free(reinterpret_cast<void**>(&text));

    nonce_ = get_var(elements, "nonce");
    cnonce_ = get_var(elements, "cnonce");
    user_ = get_var(elements, "user");
    realm_ = get_var(elements, "realm");
    alg_ = get_var(elements, "alg");
    noncecount_ = get_var(elements, "noncecount");
    method_ = get_var(elements, "method");
    qop_ = get_var(elements, "qop");
    uri_ = get_var(elements, "uri");
    dn_ = get_var(elements, "dn");
    passattr_ = get_var(elements, "passattr");
    cresponse_ = get_var(elements, "cresponse");
    freeStringVector(&elements);
}

DigestRequest::~DigestRequest() {
    for (char** value : {&nonce_, &cnonce_, &user_, &realm_, &alg_, &noncecount_, &method_, &qop_, &uri_, &dn_,
                         &passattr_, &cresponse_}) {
        slapi_ch_free(reinterpret_cast<void**>(value));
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
    if (alg_ != nullptr && asciiEqualsIgnoreCase(alg_, "md5-sess") && cnonce_ == nullptr) {
        return false;
    }
    // H(A2) of "auth-int" needs the hash of the entity body, which the request does not carry.
    return qop_ == nullptr || !asciiEqualsIgnoreCase(qop_, "auth-int");
}

void DigestRequest::expectedResponse(const char* password, char response[kHashHexSize]) const {
    char ha1[kHashHexSize];
    DigestCalcHA1(alg_, user_, realm_, password, nonce_, cnonce_, ha1);
    DigestCalcResponse(ha1, nonce_, noncecount_, cnonce_, qop_, method_, uri_, nullptr, response);
    wipeSecret(ha1, sizeof ha1);
}
