// Runs code or commands in child processes and collects what they did.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace testsupport {

struct ChildResult {
    int exitCode = -1;     ///< exit status, or -1 when the child did not exit normally
    int signal = 0;        ///< the signal that ended the child, else 0
    std::string out;       ///< everything written to standard output
    std::string err;       ///< everything written to standard error
    long peakRssKb = 0;    ///< the largest resident set of the child or its waited-for children, in KB
};

/// Waits for pid and reports how it ended: its exit code (-1 when it did not
/// exit normally) and the signal that ended it (0 when none).
void waitForChild(int pid, int& exitCode, int& signal);

/// Forks, runs body in the child (its return value is the exit code) and
/// waits. Standard input is the given text; output and errors are captured.
ChildResult runInChild(const std::function<int()>& body, const std::string& input = "");

/// Runs argv[0] found on PATH with the arguments, the same way.
ChildResult runCommand(const std::vector<std::string>& argv, const std::string& input = "");

}  // namespace testsupport
