// The character encodings that documents may be indexed in, read from the
// administration server's "encodings.properties".
#pragma once

#include <cstdio>

#include "adminserv/nvpairs.h"

/// The supported encodings, name to display value, in file order. A reader
/// walks them with next(), or with findName(index) until it returns NULL.
class Encodings : public NVPairs {
public:
    Encodings();

    /// Moves to the next pair and sets name and value (the name itself when
    /// the pair has no value); false past the end.
    bool next();

    int index;
    const char* name;
    const char* value;
};

/// The file's path: $ORBISK_ROOT/bin/https/httpadmin/html/encodings.properties.
inline constexpr char ENCODINGS_FILE[] = "/html/encodings.properties";
/// The encoding preselected when none is given, and the one pair of a missing file.
inline constexpr char DEFAULT_ENCODING[] = "ISO-8859-1";

/// The encodings of the server root's file, or the one default pair when the
/// file cannot be read, is empty, is no regular file (a FIFO is not waited on)
/// or is larger than 1 MB. Never NULL (the caller deletes it), but for memory
/// that ran out.
Encodings* get_supported_encodings();
/// Adds one pair per key line of the stream; the number of lines read.
int readEncodings(FILE* stream, Encodings& encodings);

// Line functions of the properties format.
/// The first character that is not white space; NULL or "" unchanged.
char* skipWhitespaces(char* text);
/// 1 for NULL or white space only, else 0.
int emptyLine(const char* text);
/// 1 when the first character is "#" or "!", else 0.
int commentLine(const char* text);
/// 1 for "=" and ":".
int isKeyValueSeparator(char c);
/// Ends the key that starts line in place and returns its value (without a
/// final line break), or NULL when the line holds only the key.
char* getValue(char* line);
