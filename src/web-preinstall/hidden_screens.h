// The user-and-group directory screens: built with the others, shown by no run.
#pragma once

#include <string>

#include "dialogs/dialog_input.h"

extern DialogInput askUgLdap;
extern DialogInput askUgLdapInfo;
extern DialogInput askUgLdapUser;

/// A yes-or-no answer as a step result: 2 yes, 3 no, 0 neither. Nothing typed
/// (or a newline) judges the default's first character; no default is no.
int parseYesNo(const char* typed, const char* defaultText);
/// Empty when the URL opens a directory; else the reason.
std::string checkUgLdapUrl(const char* url);
/// Empty when the name and password bind at the URL; else the reason.
std::string checkUgLdapBind(const char* url, const char* name, const char* password);
