#include "foundation/ldap_url_text.h"

#include <cstring>
#include <string>
#include <string_view>

#include "foundation/library_memory.h"

const char* const DEFAULT_ROOT_DN = "o=VelmoraRoot";

namespace {

constexpr char HOST_START[] = "//";
constexpr char RDN_DELIMITERS[] = "=,";

/// The value of one hexadecimal digit; other characters go through the same
/// arithmetic as the lower-case letters.
int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return c - 'a' + 10;
}

/// The position of the slash after the host, npos when there is none; false
/// when the URL has no "//".
bool findHostEnd(std::string_view url, size_t& slash) {
    size_t start = url.find(HOST_START);
    if (start == std::string_view::npos) {
        return false;
    }
    slash = url.find('/', start + strlen(HOST_START));
    return true;
}

}  // namespace

void decodePercent(char* text) {
    if (!text || !strchr(text, '%')) {
        return;
    }
    char* to = text;
    for (const char* from = text; *from;) {
        if (from[0] == '%' && from[1] && from[2]) {
            *to++ = static_cast<char>(hexValue(from[1]) * 16 + hexValue(from[2]));
            from += 3;
        } else {
            *to++ = *from++;
        }
    }
    *to = '\0';
}

namespace {

/// The URL's scheme and host, then "/" and suffix; the empty text when the URL has no "//".
char* hostPartWith(const char* url, const char* suffix) {
    if (!url) {
        return nullptr;
    }
    std::string_view text(url);
    size_t slash;
    if (!findHostEnd(text, slash)) {
        return copyText("");
    }
    return copyText(std::string(text.substr(0, slash)) + "/" + suffix);
}

}  // namespace

char* rootSuffixUrl(const char* url) {
    return hostPartWith(url, DEFAULT_ROOT_DN);
}

char* serverUrl(const char* url) {
    return hostPartWith(url, "");
}

char* adminDomainDN(const char* name) {
    if (!name) {
        return nullptr;
    }
    if (strpbrk(name, RDN_DELIMITERS)) {
        return copyText(name);
    }
    return copyText(std::string("ou=") + name + ", " + DEFAULT_ROOT_DN);
}

char* firstRdnValue(const char* dn) {
    if (!dn) {
        return nullptr;
    }
    std::string_view text(dn);
    size_t first = text.find_first_of(RDN_DELIMITERS);
    size_t next = first == std::string_view::npos ? first : text.find_first_of(RDN_DELIMITERS, first + 1);
    if (next == std::string_view::npos) {
        return copyText(text);
    }
    return copyText(text.substr(first + 1, next - first - 1));
}
