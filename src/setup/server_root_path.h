// The absolute form of a server root typed by the user or read from a script.
#pragma once

#include "foundation/vr_string.h"

/// The path below base when it is relative, with empty and "." components and a
/// trailing "/" dropped; ".." stays, since a link may stand before it. Letters keep
/// their case: the file system tells "/Opt" from "/opt".
VRString absoluteServerRoot(const char* path, const char* base);
