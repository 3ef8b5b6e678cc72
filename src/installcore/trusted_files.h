// Files whose values decide where root sends the administrator's credentials or what it
// removes: taken only where no user but root and the running user could have written them.
#pragma once

#include <string>

#include "foundation/file_handles.h"

/// Opens for reading the regular file at relativePath below place, only when no user but root
/// and the running user could have written it: its directories judged as openDirectorySafely
/// judges them (place on its walk, no link followed below it), no link at the file followed,
/// and the file theirs with neither its group nor others allowed to write it. None otherwise,
/// with errno set (EPERM: another user could have written it or a directory on its way;
/// ENOENT: it or its directory is missing; EINVAL: no regular file) and why in refusal: empty
/// for a missing file, else the file's path, ": " and the reason.
UniqueFd openTrustedFile(const char* place, const std::string& relativePath, std::string& refusal);
