// RFC 2617's example exchange as a digest request value, for the tests and the benchmark.
#pragma once

#include <string>

namespace digesttest {

/// The client response of the example; the password is "Circle Of Life".
inline const char* const kRfc2617Response = "6629fae49393a05397450978507c4ef1";

/// The example for the entry dn, password in nsmultiplexorcredentials; the elements
/// in first come before, and so win over, the example's own.
inline std::string rfc2617Request(const std::string& dn, const std::string& first = "") {
    return first + "&user=Mufasa&realm=testrealm%40host.com&nonce=dcd98b7102dd2f0e8b11d0f600bfb0c093"
                   "&uri=%2Fdir%2Findex.html&method=GET&qop=auth&noncecount=00000001&cnonce=0a4f113b"
                   "&passattr=nsmultiplexorcredentials&dn=" + dn + "&cresponse=" + kRfc2617Response;
}

}  // namespace digesttest
