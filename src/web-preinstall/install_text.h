// Text encodings of the installation file utilities: LDAP URI escapes,
// base64 and host names.
#pragma once

#include <cstddef>

extern "C" {
/// The base64 alphabet of RFC 2045.
extern const char installuuset[65];

/// Appends source to the text in destination (of destinationSize bytes in
/// all), percent-escaping every byte but "-./@_", digits and ASCII letters.
/// 0 when all of it fit; -1 when it was cut at a whole escape (or an argument
/// is missing). The destination stays NUL-terminated.
int escape_ldap_uri(char* destination, size_t destinationSize, const char* source);
/// Base64 of count bytes into output (4 characters per started group of 3,
/// and a NUL); returns the characters written.
int do_uuencode(const unsigned char* input, char* output, int count);
/// The host name itself, or a new text (freed with free) holding its first
/// label when the first shell metacharacter comes after the first ".".
char* httpconf_makevalid_hostname(char* host);
}
