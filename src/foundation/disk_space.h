// Free space of a file system.
#pragma once

/// KB available to unprivileged users on the file system holding the path;
/// -1 when it cannot be queried.
long long freeDiskKB(const char* path);
