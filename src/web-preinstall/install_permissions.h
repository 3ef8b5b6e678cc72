// Making a configuration tree private to its owner.
#pragma once

#include <sys/stat.h>

extern "C" {
/// Callback of chmodConfigDir: 0600 for a regular file, 0700 for a directory
/// (the result of that change); a link is left alone (0); -1 for anything else.
int chmodConfigItem(const char* path, const struct stat* status, int flag);
/// Walks the tree without following links; 0 when the walk finished, else
/// the value that stopped it (-1 when it cannot start).
int chmodConfigDir(const char* directory);
}
