// Running one component program and judging how it ended.
#pragma once

#include <string>
#include <vector>

/// Exit code of a program that could not be started, as a shell reports it.
constexpr int PROGRAM_NOT_STARTED = 127;

/// Runs the program (command[0]) with its arguments in the directory (NULL: the current
/// one) and waits, ignoring SIGINT and SIGQUIT meanwhile as the terminal's keys are the
/// program's. A wait status whose exit code, (status >> 8) & 0xff, is the program's;
/// a program that could not be started gives PROGRAM_NOT_STARTED, one ended by a signal
/// 128 + the signal, so that neither reads as success.
int runComponentProgram(const std::vector<std::string>& command, const char* directory);

/// Whether the program (absolute, or relative to the server root) may run as root: false,
/// with a log line, unless placeComponentProgram reaches it. By its path it then leads to
/// what was judged, as only root and the running user can change the way there.
bool mayRunInstalledProgram(const char* serverRoot, const char* program);

/// runComponentProgram for a program that the server root holds (command[0] is its path,
/// program as the component names it); one that mayRunInstalledProgram refuses is not
/// started.
int runInstalledProgram(const char* serverRoot, const char* program, const std::vector<std::string>& command,
                        const char* directory);
