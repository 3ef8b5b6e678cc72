// One key of an .inf file read or written in place ("General" is the top level).
#pragma once

/// malloc'ed copy of the value, else of defaultValue (NULL when that is NULL).
char* getProfileString(const char* section, const char* key, const char* defaultValue, const char* path);
/// The value's leading decimal number, else defaultValue.
int getProfileInt(const char* section, const char* key, int defaultValue, const char* path);
/// Sets the value and writes the file back; 1 written, 0 not written.
int writeProfileString(const char* section, const char* key, const char* value, const char* path);
int writeProfileInt(const char* section, const char* key, int value, const char* path);
