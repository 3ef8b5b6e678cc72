// H(A1) and the request digest against RFC 2617's example and values computed with Python's hashlib.
#include "digestauth-plugin/digest_calc.h"

#include <string>

#include <gtest/gtest.h>

namespace {

const char* const kUser = "Mufasa";
const char* const kRealm = "testrealm@host.com";
const char* const kPassword = "Circle Of Life";
const char* const kNonce = "dcd98b7102dd2f0e8b11d0f600bfb0c093";
const char* const kCnonce = "0a4f113b";
const char* const kNonceCount = "00000001";
const char* const kUri = "/dir/index.html";

// hashlib: md5("Mufasa:testrealm@host.com:Circle Of Life")
const char* const kPlainHa1 = "939e7578ed9e3c518a452acee763bce9";
// hashlib: md5(kPlainHa1 + ":" + nonce + ":" + cnonce), the hexadecimal form hashed
const char* const kSessionHa1 = "5edb191b66dce1584c16cb7e7346fcee";

std::string ha1(const char* alg, const char* password = kPassword) {
    char out[kHashHexSize];
    DigestCalcHA1(alg, kUser, kRealm, password, kNonce, kCnonce, out);
    return out;
}

std::string response(const char* ha1Text, const char* qop, const char* entity = nullptr) {
    char out[kHashHexSize];
    DigestCalcResponse(ha1Text, kNonce, kNonceCount, kCnonce, qop, "GET", kUri, entity, out);
    return out;
}

TEST(DigestCalc, SessionKeyByAlgorithm) {
    const struct {
        const char* alg;
        const char* expected;
    } cases[] = {
        {nullptr, kPlainHa1},
        {"MD5", kPlainHa1},
        {"md5-sess", kSessionHa1},
        {"MD5-sess", kSessionHa1},  // algorithm names are compared without regard to case
        {"md5-session", kPlainHa1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ha1(c.alg), c.expected) << (c.alg ? c.alg : "(null)");
    }
    // hashlib: md5("Mufasa:testrealm@host.com:")
    EXPECT_EQ(ha1(nullptr, ""), "07fd4b37b7f1d5c08208d98e15b38dcb");
}

TEST(DigestCalc, RequestDigestByQop) {
    const char* otherEntity = "0123456789abcdef0123456789abcdef";
    const char zeroEntity[kHashHexSize] = {};
    const struct {
        const char* ha1;
        const char* qop;
        const char* entity;
        const char* expected;
    } cases[] = {
        {kPlainHa1, "auth", nullptr, "6629fae49393a05397450978507c4ef1"},  // RFC 2617's example
        {kPlainHa1, nullptr, nullptr, "670fd8c2df070c60b045671b8b24ff02"},  // RFC 2069 form
        {kSessionHa1, "auth", nullptr, "8e3825c57e897f5a0dec6c2d4e5059d0"},
        // hashlib, H(A2) = md5("GET:/dir/index.html:" + 32 "0" characters)
        {kPlainHa1, "auth-int", "00000000000000000000000000000000", "ddb2f39ab12b01d26536f11b505c062b"},
        // hashlib, H(A2) = md5("GET:/dir/index.html:" + 32 zero bytes)
        {kPlainHa1, "auth-int", zeroEntity, "621037287e5db3121f6eb590991dca30"},
        {kPlainHa1, "auth-int", nullptr, "621037287e5db3121f6eb590991dca30"},
        {kPlainHa1, "AUTH-INT", otherEntity, "474b363ea303a348657cf643dde0f1ce"},  // no entity in H(A2)
    };
    for (const auto& c : cases) {
        EXPECT_EQ(response(c.ha1, c.qop, c.entity), c.expected) << (c.qop ? c.qop : "(no qop)");
    }
}

}  // namespace
