// One value from a plain line-oriented configuration file.
#pragma once

/// The value of the first line that begins with key (byte for byte): the rest
/// of the line after one leading delimiter character, or its first token when
/// the delimiter has several characters (any of them separates), or the whole
/// rest without a delimiter; trimmed of ASCII white space. A new text (free
/// with freeString); NULL when the file cannot be read or no line matches.
char* readConfValue(const char* key, const char* delimiter, const char* path);
/// readConfValue read as a leading decimal number; -1 when there is no value.
int readConfInt(const char* key, const char* delimiter, const char* path);
