// Texts derived from the configuration directory's LDAP URL and domain names.
#pragma once

/// The root suffix of the configuration directory, "o=VelmoraRoot".
extern const char* const DEFAULT_ROOT_DN;

/// Decodes %XX escapes in place (a "%" needs two more characters to be decoded).
void decodePercent(char* text);

// New texts, freed with freeString; NULL for NULL.
extern "C" {
/// The scheme and host part of the URL, then "/" and DEFAULT_ROOT_DN; empty
/// for a text without "//".
char* rootSuffixUrl(const char* url);
/// The URL up to and including the slash after the host (adding one when it
/// is missing); empty for a text without "//".
char* serverUrl(const char* url);
/// The name unchanged when it holds "=" or ","; else "ou=<name>, " + DEFAULT_ROOT_DN.
char* adminDomainDN(const char* name);
/// The characters between the first "=" or "," and the next one; the whole
/// text when it holds fewer than two such characters.
char* firstRdnValue(const char* dn);
}
