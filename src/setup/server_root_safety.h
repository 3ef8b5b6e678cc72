// What makes a server root unsafe to install into as root, judged before anything is made.
#pragma once

#include "foundation/vr_string.h"

/// 1 when the text holds a line break, a carriage return or another control character.
int hasControlCharacter(const char* text);

/// The first directory on the way to the server root that someone other than root and
/// the running user could change: the root itself when it exists, then each ancestor up
/// to "/". Such a directory is owned by another user, or writable by its group or by
/// others, unless it is a sticky directory owned by root (as /tmp is). The root must
/// be canonical (its links resolved), so that the directories judged are the ones used.
/// Empty when there is none.
VRString unsafeServerRootDirectory(const char* canonicalRoot);
