// Component lists: names separated by commas and blanks, each perhaps with a "/suffix".
#pragma once

/// 1 when an item of the list, whole or up to its first "/", equals the name
/// without regard to case.
int listContainsName(const char* list, const char* name);
/// A new text (free with freeString): list + "," + name when the list is not empty
/// and lacks the name, a copy of the list when it holds it, a copy of the name
/// when the list is NULL or empty. NULL for a NULL name.
char* appendToList(const char* list, const char* name);
