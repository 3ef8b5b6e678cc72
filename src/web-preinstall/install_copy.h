// Copying one regular file for the installation.
#pragma once

#include <sys/types.h>

extern "C" {
/// Copies the regular file source to destination (created or truncated; a
/// link there is refused) and gives the copy the mode less 022. NULL on
/// success, else a message in the formatError buffer; a partly copied
/// destination stays. A destination that is the source itself is refused.
char* httpconf_copy(const char* source, const char* destination, mode_t mode);
}
