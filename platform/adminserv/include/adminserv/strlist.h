// Growable lists of text pointers, allocated with malloc.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/// A list with room for count entries, all NULL; NULL when memory ran out.
char** new_strlist(int count);
/// The list enlarged to room for count entries (possibly moved); the entries
/// kept are preserved, the new ones are unset until the caller sets them.
/// NULL when memory ran out, with the old list untouched.
char** grow_strlist(char** list, int count);
/// Frees the list (plain free does the same); the entries are the caller's.
void free_strlist(char** list);

#ifdef __cplusplus
}
#endif
