// The parameters of one digest request, read from the operation's request value.
#pragma once

#include <cstddef>

#include "digest_calc.h"

class DigestRequest {
public:
    /// Parses length bytes (a NUL inside ends the text); never reads past them.
    DigestRequest(const char* bytes, size_t length);
    ~DigestRequest();
    DigestRequest(const DigestRequest&) = delete;
    DigestRequest& operator=(const DigestRequest&) = delete;

    /// Every required parameter is there, and a digest that can be computed is asked for.
    bool isComplete() const;

    /// The digest the client should have sent, computed with the clear password.
    void expectedResponse(const char* password, char response[kHashHexSize]) const;

    const char* dn() const { return dn_; }
    const char* passwordAttribute() const { return passattr_; }
    const char* clientResponse() const { return cresponse_; }

private:
    struct Parameter {
        const char* name;
        char* DigestRequest::*field;
    };
    static const Parameter kParameters[];

    char* nonce_ = nullptr;
    char* cnonce_ = nullptr;
    char* user_ = nullptr;
    char* realm_ = nullptr;
    char* alg_ = nullptr;
    char* noncecount_ = nullptr;
    char* method_ = nullptr;
    char* qop_ = nullptr;
    char* uri_ = nullptr;
    char* dn_ = nullptr;
    char* passattr_ = nullptr;
    char* cresponse_ = nullptr;
};
