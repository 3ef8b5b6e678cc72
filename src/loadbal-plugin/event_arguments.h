// The argument vector and the program paths of an event command, prepared
// before the fork so that the child only has to execute them.
#pragma once

#include <string>
#include <vector>

enum { EVENT_ARGUMENT_SLOTS = 1025 };

/// Fills slots: 0 is path, 1 is command when it is not empty, then the
/// arguments text split in place at every blank (two blanks give an empty
/// argument, a trailing blank a final empty one). Splitting stops when slots
/// 0 to 1023 are used; the rest of the text stays in slot 1023. The slot after
/// the last argument, and slot 1024, are NULL. arguments may be NULL (none).
void buildArgumentVector(const char* path, const char* command, char* arguments,
                         char* slots[EVENT_ARGUMENT_SLOTS]);

/// The files to try for path: path itself when it holds a slash, else path
/// in each directory of PATH in order (an empty entry is the current
/// directory; without PATH, /bin and /usr/bin). None for an empty path.
std::vector<std::string> programCandidates(const char* path, const char* searchPath);
