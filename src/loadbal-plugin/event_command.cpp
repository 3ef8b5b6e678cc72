#include "loadbal-plugin/event_command.h"

#include "loadbal-plugin/event_arguments.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

/// The commands started and not yet collected. Never destroyed: the watchers
/// use it while the process exits.
struct StartedChildren {
    std::mutex mutex;
    std::vector<pid_t> pids;
};

StartedChildren& startedChildren() {
    static StartedChildren& children = *new StartedChildren;
    return children;
}

/// Appends text to the buffer at length, as far as it fits.
void appendText(char* buffer, size_t size, size_t& length, const char* text) {
    while (*text && length + 1 < size) {
        buffer[length++] = *text++;
    }
}

/// Writes the message in one write, so that children failing at once do not mix their lines.
void reportExecFailure(int error) {
    char message[256];
    size_t length = 0;
    appendText(message, sizeof message, length, "resonate-spawn could not exec process: ");
    appendText(message, sizeof message, length, strerrordesc_np(error));  // a constant table: no locale, no allocation
    appendText(message, sizeof message, length, "\n");
    ssize_t ignored = write(STDERR_FILENO, message, length);
    (void)ignored;
}

/// One past the highest descriptor the process may hold, for kernels without close_range.
int descriptorLimit() {
    rlimit limit;
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur > 1 << 20) {
        return 1 << 20;
    }
    return static_cast<int>(limit.rlim_cur);
}

/// As execvp does with a file the system cannot execute (a script without "#!"): /bin/sh reads it.
void executeWithShell(const char* program, char* const* argv) {
    char* shellArgv[EVENT_ARGUMENT_SLOTS + 1];
    shellArgv[0] = const_cast<char*>("/bin/sh");
    shellArgv[1] = const_cast<char*>(program);
    size_t i = 1;
    for (; argv[i] != nullptr; ++i) {
        shellArgv[i + 1] = argv[i];
    }
    shellArgv[i + 1] = nullptr;
    execve(shellArgv[0], shellArgv, environ);
}

/// The child's part: only async-signal-safe calls from the fork on.
[[noreturn]] void executeInChild(char* const* argv, const std::vector<const char*>& programs, int fdLimit) {
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    if (close_range(3, ~0U, 0) != 0) {
        for (int fd = 3; fd < fdLimit; ++fd) {
            close(fd);
        }
    }
    int error = ENOENT;
    bool denied = false;
    for (const char* program : programs) {
        execve(program, argv, environ);
        if (errno == ENOEXEC) {
            executeWithShell(program, argv);
        }
        error = errno;
        denied = denied || error == EACCES;
        if (error != ENOENT && error != ENOTDIR && error != EACCES) {
            break;
        }
    }
    if (denied && (error == ENOENT || error == ENOTDIR)) {
        error = EACCES;
    }
    reportExecFailure(error);
    _exit(1);
}

}  // namespace

pid_t spawnEventCommand(const char* path, const char* command, const char* arguments) {
    std::unique_ptr<char, decltype(&free)> copy(arguments ? strdup(arguments) : nullptr, &free);
    if (arguments && !copy) {
        return -1;
    }
    char* argv[EVENT_ARGUMENT_SLOTS];
    buildArgumentVector(path, command, copy.get(), argv);
    std::vector<std::string> candidates = programCandidates(path, getenv("PATH"));
    std::vector<const char*> programs;
    for (const std::string& candidate : candidates) {
        programs.push_back(candidate.c_str());
    }

    int fdLimit = descriptorLimit();
    StartedChildren& children = startedChildren();
    std::lock_guard<std::mutex> lock(children.mutex);
    children.pids.reserve(children.pids.size() + 1);  // no allocation after the fork succeeded
    pid_t pid = fork();
    if (pid == 0) {
        executeInChild(argv, programs, fdLimit);
    }
    if (pid > 0) {
        children.pids.push_back(pid);
    }
    return pid;
}

void reapEventCommands() {
    StartedChildren& children = startedChildren();
    std::lock_guard<std::mutex> lock(children.mutex);
    children.pids.erase(std::remove_if(children.pids.begin(), children.pids.end(),
                                       [](pid_t pid) {
                                           int status;
                                           pid_t result = waitpid(pid, &status, WNOHANG);
                                           return result == pid || (result < 0 && errno == ECHILD);
                                       }),
                        children.pids.end());
}
