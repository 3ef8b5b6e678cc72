// Directory and file parts of paths, separator conversion, the working directory.
#pragma once

#include <cstddef>

#include "foundation/vr_string.h"

/// The directory part: "." for NULL, "", "." and ".." and for a name without
/// "/"; "/" for "/" and for names directly below it; one trailing "/" is ignored.
VRString dirName(const char* path);
/// The text after the last "/" (empty when the path ends with "/"), or the whole path.
VRString baseName(const char* path);
/// Copies text into output (cut to size bytes with its NUL), every "/" and "\"
/// turned into "\" (toBackslash non-zero) or "/". 0 for a NULL text, else 1.
int convertPathSeparators(const char* text, char* output, size_t size, int toBackslash);
/// The working directory; empty when it cannot be read.
VRString currentDirectory();
