// Running a shell command in a given working directory.
#pragma once

/// Runs the command with the system shell in the directory (NULL: the current
/// one) and returns the shell's raw wait status (an exit code 7 reads 7 << 8).
/// When the directory cannot be entered nothing runs and the result is -1; the
/// previous working directory is restored in every case. The command text goes
/// to the shell unchanged: callers quote what they insert.
int runInDirectory(const char* command, const char* directory);

/// runInDirectory that first logs a NULL command (returning 0 without running
/// anything) and a command that is not the path of an existing file.
int setupExecProgram(const char* command, const char* directory);
