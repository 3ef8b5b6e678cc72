// Running a program without a shell in a given working directory.
#pragma once

#include <string>
#include <vector>

/// Runs arguments[0] (a path, or a name looked up on PATH) with the arguments in the
/// directory (NULL: the current one), without a shell, so that no argument can change
/// what runs; the child starts with SIGINT, SIGQUIT and SIGPIPE at their defaults. Waits for
/// it and returns its wait status, or -1 when it could not be started.
int spawnInDirectory(const char* directory, const std::vector<std::string>& arguments);
