// The one form of a server root that setup records and uninstall removes by.
#pragma once

#include "foundation/vr_string.h"

/// The server root as every record names it: absolute (a relative path is taken below
/// base), with symbolic links, "." and ".." resolved as far as the path exists; the part
/// that does not exist yet follows as written, without "." and with ".." applied. Letters
/// keep their case: the file system tells "/Opt" from "/opt". Empty for an empty path.
VRString canonicalServerRoot(const char* path, const char* base);
