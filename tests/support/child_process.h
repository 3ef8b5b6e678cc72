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

/// A child forked while other threads run (a sanitizer's own aside) may do nothing but
/// exec: an allocation or a lock there can wait for ever on a lock that another thread
/// held at the fork. So a helper that runs test code in a child asks first: true, with
/// the reason in err (also written to standard error), when it must not fork now, that is
/// when other threads still run after about 2 s given to those that are ending to go.
bool forkRefused(const char* helper, std::string& err);

/// Forks, runs body in the child (its return value is the exit code) and
/// waits. Standard input is the given text; output and errors are captured.
/// Refuses (exit code -1, the reason in err) while other threads run.
ChildResult runInChild(const std::function<int()>& body, const std::string& input = "");

/// Runs argv[0] found on PATH with the arguments, the same way; any thread may call it.
/// A program that cannot be started ends with 127.
ChildResult runCommand(const std::vector<std::string>& argv, const std::string& input = "");

/// Runs argv[0] found on PATH with the arguments as runCommand does, with standard output
/// a pipe whose reader has gone before the child starts (as in "program | head -c 0"), and
/// this process's environment changed by the settings ("NAME=value"); out stays empty.
ChildResult runWithOutputClosed(const std::vector<std::string>& argv, const std::vector<std::string>& settings = {});

/// Runs the shell command as the user nobody and the group nogroup (setpriv, without
/// supplementary groups), with the arguments as $1, $2...; any thread may call it.
ChildResult runAsNobody(const std::string& command, const std::vector<std::string>& arguments = {});

/// Makes a FIFO at path as nobody, with the directories missing on its way; true when it did.
bool makeFifoAsNobody(const std::string& path);

/// Starts argv[0] found on PATH with the arguments, with the descriptors as standard
/// input, output and error, and this process's environment changed by the settings
/// ("NAME=value"), and SIGPIPE at its default. Nothing but exec runs in the child, so any
/// thread may call it.
/// The child's pid, or -1 with errno set.
int startCommand(const std::vector<std::string>& argv, int in, int out, int err,
                 const std::vector<std::string>& settings = {});

}  // namespace testsupport
