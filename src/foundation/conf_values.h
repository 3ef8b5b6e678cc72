// One value from a plain line-oriented configuration file.
#pragma once

#include <string_view>

/// The value of the first line that begins with key (byte for byte): the rest
/// of the line after one leading delimiter character, or its first token when
/// the delimiter has several characters (any of them separates), or the whole
/// rest without a delimiter; trimmed of ASCII white space. A new text (free
/// with freeString); NULL when the file cannot be read or no line matches. The file is
/// read by readRegularFile, at most CONF_FILE_LIMIT bytes of it.
char* readConfValue(const char* key, const char* delimiter, const char* path);
/// The same, from the text of such a file.
char* confValueIn(std::string_view text, const char* key, const char* delimiter);
/// Takes the first line off text, with its line break.
std::string_view takeLine(std::string_view& text);
/// readConfValue read as a leading decimal number; -1 when there is no value.
int readConfInt(const char* key, const char* delimiter, const char* path);
