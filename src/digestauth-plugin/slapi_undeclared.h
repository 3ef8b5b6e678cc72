// Functions that the directory server's libslapd exports but no installed header declares.
#pragma once

#include <slapi-plugin.h>

extern "C" {
/// An internal search; a new block with the result code and entries, NULL when none could be made.
Slapi_PBlock* slapi_search_internal(const char* base, int scope, const char* filter, LDAPControl** controls,
                                    char** attrs, int attrsonly);
/// The attribute's values; the array belongs to the attribute.
int slapi_attr_get_values(const Slapi_Attr* attr, struct berval*** values);
/// 0: plain is a fresh copy of the clear text; 1: the attribute is not reversible or the
/// value has no scheme prefix (plain may point at the stored value); -1: decoding failed.
int pw_rever_decode(char* cipher, char** plain, const char* attrName);
}
