/*
 * Starts component programs, waits for them and turns each ending into a wait status from which
 * callers can read an exit code. Programs held by the server root are first judged by
 * placeComponentProgram; a refused one is logged and reported like one that could not be started.
 */
#include "installcore/component_program_runner.h"

#include <csignal>
#include <sys/wait.h>

#include "foundation/install_log.h"
#include "installcore/component_file_place.h"
#include "installcore/program_spawn.h"

namespace {

constexpr int kSignalExitBase = 128;

/// Ignores a signal while it lives, then restores the previous action.
class IgnoredSignal {
public:
    explicit IgnoredSignal(int signal) : signal_(signal) {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        // The old action is restored only if it was really saved; otherwise the destructor would
        // install an empty structure.
        saved_ = sigaction(signal_, &ignore, &previous_) == 0;
    }
    ~IgnoredSignal() {
        if (saved_) {
            sigaction(signal_, &previous_, nullptr);
        }
    }
    IgnoredSignal(const IgnoredSignal&) = delete;
    IgnoredSignal& operator=(const IgnoredSignal&) = delete;

private:
    int signal_;
    struct sigaction previous_ {};
    bool saved_ = false;
};

// Puts the code where a wait status holds it: 127 becomes 0x7f00, and shifting right by 8 gives
// 127 again.
int exitStatus(int code) {
    return (code & 0xff) << 8;
}

}  // namespace

int runComponentProgram(const std::vector<std::string>& command, const char* directory) {
    IgnoredSignal interrupt(SIGINT);
    IgnoredSignal quit(SIGQUIT);
    int status = spawnInDirectory(directory, command);
    if (status == -1) {
        return exitStatus(PROGRAM_NOT_STARTED);
    }
    if (WIFSIGNALED(status)) {
        // A raw status for a signal has 0 in the exit code byte and would read as success. SIGKILL
        // (9) becomes code 137 instead.
        return exitStatus(kSignalExitBase + WTERMSIG(status));
    }
    return status;
}

bool mayRunInstalledProgram(const char* serverRoot, const char* program) {
    ComponentFile placed = placeComponentProgram(serverRoot ? serverRoot : "", program);
    if (!placed.directory) {
        setupLog(WARN, nullptr, "The program %s is not run: %s", program,
                 placed.refusal.empty() ? "it or a directory on its way is missing" : placed.refusal.c_str());
    }
    return placed.directory.valid();
}

int runInstalledProgram(const char* serverRoot, const char* program, const std::vector<std::string>& command,
                        const char* directory) {
    if (!mayRunInstalledProgram(serverRoot, program)) {
        return exitStatus(PROGRAM_NOT_STARTED);
    }
    return runComponentProgram(command, directory);
}
