// Runs test code in a child process on a fresh pseudo-terminal and types keys into it.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace dialogtest {

struct PtyOptions {
    const char* term = "vt100";  ///< TERM of the child; nullptr removes it
    unsigned short rows = 24;
    unsigned short columns = 80;
};

struct PtyResult {
    int exitCode = -1;     ///< exit status, or -1 when the child did not exit normally
    int signal = 0;        ///< the signal that ended the child, else 0
    std::string terminal;  ///< every byte the child wrote to the terminal
    std::string err;       ///< standard error, kept apart from the terminal
    std::map<std::string, std::string> reports;  ///< what the child reported, by name
};

/// The child's side of the session.
class PtyChild {
public:
    PtyChild(int readyFd, int reportFd) : readyFd_(readyFd), reportFd_(reportFd) {}
    /// The terminal modes are set: the test types its keys now. Keys typed
    /// earlier would meet the terminal's own line editing.
    void ready();
    /// Hands a named value to the test (names and values hold no NUL).
    void report(const std::string& name, const std::string& value);

private:
    int readyFd_;
    int reportFd_;
};

/// Forks a child whose standard input and output are the slave side of a new
/// pseudo-terminal of the given size (standard error is a pipe), runs body
/// there (its result is the exit status), types the keys once the child is
/// ready, and collects everything. A child that runs on for 30 seconds is killed.
PtyResult runInPty(const std::function<int(PtyChild&)>& body, const std::string& keys,
                   const PtyOptions& options = {});

/// One exchange with a program on the terminal: once the terminal has shown
/// waitFor (after the text the step before waited for), keys are typed.
struct PtyStep {
    std::string waitFor;
    std::string keys;
};

/// As above for a body that runs a program (which cannot call ready()): the
/// steps are typed in order, each once its text has appeared.
PtyResult runInPty(const std::function<int(PtyChild&)>& body, const std::vector<PtyStep>& steps,
                   const PtyOptions& options = {});

}  // namespace dialogtest
