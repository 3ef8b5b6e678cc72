// The high and low commands as child processes of the web server.
#pragma once

#include <sys/types.h>

/// Starts path with command and the blank-separated arguments as a child
/// process, searching PATH when path has no slash; a file the system cannot
/// execute (a script without "#!") is run by /bin/sh, as execvp does. The child inherits no
/// descriptor above 2 and no blocked signal; when it cannot execute, it
/// writes "resonate-spawn could not exec process: <error>" to its standard
/// error and exits with status 1. Returns the child's pid without waiting
/// for it, or -1 (errno set) when no child could be started.
pid_t spawnEventCommand(const char* path, const char* command, const char* arguments);

/// Collects every command started here that has exited, without blocking and
/// without touching the server's other children.
void reapEventCommands();
