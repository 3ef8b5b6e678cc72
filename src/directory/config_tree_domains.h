// The administration domains of the configuration tree: finding, checking and preparing them.
#pragma once

#include "directory/directory_constants.h"

class LdapSession;

extern "C" {
/// New text (free with freeString or free): the ou value of the first administration
/// domain directly below the root suffix, read with the given credentials; NULL when
/// there is none or the directory cannot be read.
char* firstAdminDomain(const char* url, const char* user, const char* password);
}
