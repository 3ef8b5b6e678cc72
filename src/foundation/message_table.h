// The message table: every user-visible text of the installer, by key.
#pragma once

#include "foundation/install_info.h"
#include "foundation/vr_string.h"

/// One built-in text of the table.
struct MessagePair {
    const char* key;
    const char* text;
};

/// The built-in texts in table order, ended by a pair of NULLs.
extern const MessagePair string_table[];

/// The table itself, key -> text; empty until the first fillMessageTable.
extern InstallInfo& globalResource;

/// Fills an empty table from string_table, then lays the non-empty single
/// values of override (a package's message file, or NULL) over it.
void fillMessageTable(InstallInfo* override);
/// The text of a key with its line breaks; the empty string for a missing key.
/// The welcome and first selection texts come with the product name in place of "%s".
VRString getMessage(const char* key);
/// malloc'ed copy with every " \n" (blank, backslash, n) turned into a newline; NULL for NULL.
char* unescapeNewlines(const char* text);
