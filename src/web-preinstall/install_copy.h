// Copying one regular file for the installation.
#pragma once

#include <sys/types.h>

extern "C" {
/// Copies the regular file source to destination with the mode less 022: the copy is
/// written under a name of its own in the destination's directory and renamed over it,
/// keeping the owner and group of a file that stood there. Neither is reached through a
/// link of another user's (a link at the destination is refused, one at the source is
/// followed only when root or the running user put it there), and a FIFO at the source
/// is not waited on. NULL on success, else a message in the formatError buffer; the
/// destination then stays as it was. A destination that is the source itself is refused.
char* httpconf_copy(const char* source, const char* destination, mode_t mode);
}
