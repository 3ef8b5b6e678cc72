// One section of an installation record read with '='.
#pragma once

#include <memory>

#include "foundation/install_info.h"

/// A copy of the named section of the file read in separator mode 1, when the
/// file has sections and that one is not empty; nullptr otherwise (a missing
/// file included).
std::unique_ptr<InstallInfo> readFilledSection(const char* path, const char* name);
