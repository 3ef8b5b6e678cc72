// Copying one file's bytes to another path.
#pragma once

/// Copies source into destination (created or truncated), giving it the
/// source's permission bits; a symbolic link at the destination is refused.
/// 0 when everything was copied, else the errno of the failing step; a partly
/// written destination stays.
int copyFile(const char* destination, const char* source);
