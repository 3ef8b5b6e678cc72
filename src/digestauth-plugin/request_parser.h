// Splitting and unescaping of a request value in URL query form
// ("name=value&name=value", "%" escapes and "+" for a blank).
#pragma once

#include "digestauth_export.h"

/// The unescaped "&"-separated elements of text, in order, NULL-terminated; at
/// most one more than the number of "=" in text. Release it with freeStringVector.
DIGESTAUTH_EXPORT char** string_to_vec(const char* text);
/// Decodes "%" with two following characters and "+" in place.
DIGESTAUTH_EXPORT void unescape(char* text);
/// A copy of the value of the first element named name, or NULL when that value is
/// empty or no element has the name.
DIGESTAUTH_EXPORT char* get_var(char** vector, const char* name);
/// n + 1 slots, all NULL.
DIGESTAUTH_EXPORT char** new_strlist(int n);
DIGESTAUTH_EXPORT char* util_strtok(char* text, const char* delimiters, char** position);

/// Releases every element and the vector, and clears the pointer.
void freeStringVector(char*** vector);
