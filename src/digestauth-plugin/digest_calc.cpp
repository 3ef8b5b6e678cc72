/*
 * Computes the HTTP Digest hashes by feeding colon-separated texts to MD5 and writing the results
 * as hexadecimal. DigestCalcHA1 turns user, realm and password into a session key;
 * DigestCalcResponse takes such a key, hashes the method and URI, and joins both into the
 * response.
 */
#include "digest_calc.h"

#include <cstring>

#include "foundation/ascii.h"
#include "digest_md5.h"
#include "secret_wipe.h"

namespace {

const char kHexDigits[] = "0123456789abcdef";
const char kNoEntity[kHashHexSize] = {};

void updateBytes(VR_MD5_CTX* context, const char* bytes, size_t length) {
    vr_MD5Update(context, reinterpret_cast<const unsigned char*>(bytes), static_cast<unsigned int>(length));
}

void updateText(VR_MD5_CTX* context, const char* text) {
    // A null text adds nothing, but the caller still hashes its separator, so the fields keep
    // their places: a null realm gives "user::password".
    if (text != nullptr) {
        updateBytes(context, text, std::strlen(text));
    }
}

void updateSeparator(VR_MD5_CTX* context) {
    updateBytes(context, ":", 1);
}

}  // namespace

void CvtHex(const unsigned char bin[kHashLength], char hex[kHashHexSize]) {
    for (size_t i = 0; i < kHashLength; ++i) {
        // The high half comes first: 0x3f becomes "3f".
        hex[2 * i] = kHexDigits[bin[i] >> 4];
        hex[2 * i + 1] = kHexDigits[bin[i] & 0xf];
    }
    hex[2 * kHashLength] = '\0';
}

void DigestCalcHA1(const char* alg, const char* user, const char* realm, const char* password, const char* nonce,
                   const char* cnonce, char sessionKey[kHashHexSize]) {
    VR_MD5_CTX context;
    unsigned char hash[kHashLength];
    vr_MD5Init(&context);
    updateText(&context, user);
    updateSeparator(&context);
    updateText(&context, realm);
    updateSeparator(&context);
    updateText(&context, password);
    vr_MD5Final(hash, &context);
    CvtHex(hash, sessionKey);
    if (alg != nullptr && asciiEqualsIgnoreCase(alg, "md5-sess")) {
        // vr_MD5Final has wiped the context, so the second hash must initialise it again. The key
        // goes in as its 32 digits without the NUL and is then overwritten by the new result.
        vr_MD5Init(&context);
        updateBytes(&context, sessionKey, kHashHexSize - 1);
        updateSeparator(&context);
        updateText(&context, nonce);
        updateSeparator(&context);
        updateText(&context, cnonce);
        vr_MD5Final(hash, &context);
        CvtHex(hash, sessionKey);
    }
    // The raw hash is worth as much as the key handed out, so it must not stay on the stack;
    // wiping sessionKey is left to the caller.
    wipeSecret(hash, sizeof hash);
}

void DigestCalcResponse(const char* ha1, const char* nonce, const char* nonceCount, const char* cnonce,
                        const char* qop, const char* method, const char* digestUri, const char* hEntity,
                        char response[kHashHexSize]) {
    VR_MD5_CTX context;
    unsigned char hash[kHashLength];
    char ha2[kHashHexSize];
    vr_MD5Init(&context);
    updateText(&context, method);
    updateSeparator(&context);
    updateText(&context, digestUri);
    // Unlike alg, qop is compared with its case, so "AUTH-INT" leaves the entity hash out.
    if (qop != nullptr && std::strcmp(qop, "auth-int") == 0) {
        updateSeparator(&context);
        updateBytes(&context, hEntity != nullptr ? hEntity : kNoEntity, kHashHexSize - 1);
    }
    vr_MD5Final(hash, &context);
    CvtHex(hash, ha2);

    vr_MD5Init(&context);
    // The length is fixed, so ha1 must have 32 readable bytes.
    updateBytes(&context, ha1, kHashHexSize - 1);
    updateSeparator(&context);
    updateText(&context, nonce);
    updateSeparator(&context);
    // A null qop drops three fields with their separators, giving ha1:nonce:ha2 instead of
    // ha1:nonce:nonceCount:cnonce:qop:ha2. An empty qop that is not null keeps the long form.
    if (qop != nullptr) {
        updateText(&context, nonceCount);
        updateSeparator(&context);
        updateText(&context, cnonce);
        updateSeparator(&context);
        updateText(&context, qop);
        updateSeparator(&context);
    }
    updateBytes(&context, ha2, kHashHexSize - 1);
    vr_MD5Final(hash, &context);
    CvtHex(hash, response);
}
