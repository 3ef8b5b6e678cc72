// Rewriting the lines of a line-oriented configuration file that begin with given prefixes.
#pragma once

/// Results of replaceConfigLines.
enum ReplaceLinesResult {
    REPLACE_LINES_DONE = 0,
    REPLACE_LINES_UNREADABLE = 1,  ///< the existing file cannot be read
    REPLACE_LINES_UNWRITABLE = 2,  ///< the new content cannot be written
    REPLACE_LINES_NO_MEMORY = 3,
};

/// Every line that begins with one of the prefixes (ignoring case) becomes the
/// new line of the first such prefix; new lines whose prefix matched no line
/// are appended in order. prefixes and newLines are parallel NULL-terminated
/// arrays. A missing file is created; an existing one is replaced as a whole
/// (its mode kept) or, on failure, left untouched.
int replaceConfigLines(const char* const* prefixes, const char* const* newLines, const char* path);
