// Any bytes as a digest request value: parsed, its digest computed, and decoded as a nonce.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <slapi-plugin.h>

#include "digestauth-plugin/digest_request.h"
#include "digestauth-plugin/mime_decode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The request gets exactly the bytes: reading past them is caught.
    DigestRequest request(reinterpret_cast<const char*>(data), size);
    char response[kHashHexSize];
    request.expectedResponse("Circle Of Life", response);

    char* text = slapi_ch_malloc(size + 1);
    std::memcpy(text, data, size);
    text[size] = '\0';
    char* digest = nullptr;
    GetNonceDigest(text, &digest);
    std::free(digest);
    slapi_ch_free(reinterpret_cast<void**>(&text));
    return 0;
}
