/*
 * Starts child processes for tests, feeds them input and gathers their output, exit code, signal
 * and peak memory. Programs go through startCommand, which spawns them; runInChild instead forks
 * and runs a function of the test, which forkRefused permits only while no other threads run. Both
 * ways meet in collect, which makes the pipes, starts the child, closes the child's ends, and
 * calls drain before reap. That order matters: a child blocked on a full output pipe would never
 * end if it were waited for first.
 */
#include "support/child_process.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/isolation.h"

extern char** environ;

namespace testsupport {

namespace {

// ThreadSanitizer starts a thread of its own along with the first thread of the test.
#if defined(__SANITIZE_THREAD__)
constexpr int RUNTIME_THREADS = 2;
#else
// The highest thread count at which forkRefused still lets a test fork.
constexpr int RUNTIME_THREADS = 1;
#endif

// Takes the number from the kernel's "Threads:" line. When the file cannot be opened or has no
// such line the result is 0, which forkRefused treats as no extra threads.
int threadCount() {
    FILE* status = std::fopen("/proc/self/status", "r");
    int count = 0;
    char line[256];
    while (status && std::fgets(line, sizeof line, status)) {
        if (std::sscanf(line, "Threads: %d", &count) == 1) {
            break;
        }
    }
    if (status) {
        std::fclose(status);
    }
    return count;
}

// Watches both outputs in one loop, so a child that fills one of them while the other is silent is
// not held up. The descriptors belong to this function, which closes each as its stream ends and
// marks it with -1.
void drain(int outFd, int errFd, int inFd, const std::string& input, ChildResult& result) {
    size_t written = 0;
    // Closing at once gives a child that reads its input an immediate end of file.
    if (input.empty()) {
        close(inFd);
        inFd = -1;
    }
    char buf[65536];
    while (outFd >= 0 || errFd >= 0 || inFd >= 0) {
        // poll skips negative descriptors, so a finished stream can keep its place in the array.
        struct pollfd fds[3] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}, {inFd, POLLOUT, 0}};
        if (poll(fds, 3, -1) < 0) {
            break;
        }
        for (int i = 0; i < 2; ++i) {
            // A hang-up can come without POLLIN once the writer is gone and the pipe is empty; the
            // read then returns 0 and the stream is closed below.
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) {
                continue;
            }
            ssize_t n = read(fds[i].fd, buf, sizeof buf);
            if (n > 0) {
                (i == 0 ? result.out : result.err).append(buf, static_cast<size_t>(n));
            } else {
                close(fds[i].fd);
                (i == 0 ? outFd : errFd) = -1;
            }
        }
        if (inFd >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
            ssize_t n = write(inFd, input.data() + written, input.size() - written);
            if (n > 0) {
                written += static_cast<size_t>(n);
            }
            // The close tells the child that its input is over. A failed write also ends the
            // input, while the outputs are still read to their end.
            if (n <= 0 || written == input.size()) {
                close(inFd);
                inFd = -1;
            }
        }
    }
}

/// Waits for pid and reports how it ended; with peakRssKb, also its peak
/// resident set.
void reap(int pid, int& exitCode, int& signal, long* peakRssKb) {
    // exitCode and signal exclude each other: a normal exit with 3 gives 3 and 0, a child ended by
    // SIGKILL gives -1 and 9.
    int status = 0;
    struct rusage usage {};
    wait4(pid, &status, 0, &usage);
    exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    if (peakRssKb) {
        *peakRssKb = usage.ru_maxrss;
    }
}

/// The three pipes of a child's standard streams; [0] reads, [1] writes.
struct StreamPipes {
    int in[2];
    int out[2];
    int err[2];
};

/// Makes the pipes, starts a child with start (its pid, or -1 with errno set), feeds
/// it the input, collects its output and waits for it. With outputClosed the reading end
/// of the output pipe is closed before the child starts.
ChildResult collect(const std::function<pid_t(const StreamPipes&)>& start, const std::string& input,
                    bool outputClosed = false) {
    ChildResult result;
    StreamPipes pipes;
    // O_CLOEXEC keeps the pipe ends themselves out of a spawned program, which gets only the
    // copies made on 0, 1 and 2. Otherwise it would hold the writing end of its own input and
    // never see the end of it.
    if (pipe2(pipes.out, O_CLOEXEC) || pipe2(pipes.err, O_CLOEXEC) || pipe2(pipes.in, O_CLOEXEC)) {
        return result;
    }
    // Closed before the start, so that even the child's first write finds no reader. The -1 makes
    // drain pass over this stream.
    if (outputClosed) {
        close(pipes.out[0]);
        pipes.out[0] = -1;
    }
    pid_t pid = start(pipes);
    // Saved now because the close calls below may change errno.
    int startError = errno;
    // The child's ends must be closed here too: while this process held a writing end, drain would
    // never read an end of file.
    close(pipes.out[1]);
    close(pipes.err[1]);
    close(pipes.in[0]);
    if (pid < 0) {
        if (pipes.out[0] >= 0) {
            close(pipes.out[0]);
        }
        close(pipes.err[0]);
        close(pipes.in[1]);
        // As a shell reports a program it cannot run.
        result.exitCode = 127;
        result.err = std::string("cannot start the child: ") + std::strerror(startError) + "\n";
        return result;
    }
    drain(pipes.out[0], pipes.err[0], pipes.in[1], input, result);
    reap(pid, result.exitCode, result.signal, &result.peakRssKb);
    return result;
}

}  // namespace

void waitForChild(int pid, int& exitCode, int& signal) {
    reap(pid, exitCode, signal, nullptr);
}

// True means the caller must not fork. fork copies only the calling thread, so a lock held by
// another thread would stay locked in the child for good.
bool forkRefused(const char* helper, std::string& err) {
    // A thread that has ended, even one joined, leaves the kernel's count a little later.
    constexpr int kSettleMilliseconds = 2000;
    // Checks about once a millisecond, up to 2000 times, before it gives up.
    for (int waited = 0; threadCount() > RUNTIME_THREADS; ++waited) {
        if (waited == kSettleMilliseconds) {
            err = std::string(helper) + ": the test runs other threads; a child forked now may only exec\n";
            std::fputs(err.c_str(), stderr);
            return true;
        }
        usleep(1000);
    }
    return false;
}

int startCommand(const std::vector<std::string>& argv, int in, int out, int err,
                 const std::vector<std::string>& settings) {
    std::vector<char*> args;
    for (const std::string& a : argv) {
        args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);
    std::vector<char*> environment;
    // The settings come first, followed by those inherited entries whose names they do not set.
    for (const std::string& setting : settings) {
        environment.push_back(const_cast<char*>(setting.c_str()));
    }
    for (char** entry = environ; *entry; ++entry) {
        const char* end = std::strchr(*entry, '=');
        // The length includes the "=", so whole names are compared: for "HOME=/root" it is 5, and
        // "HOME=/tmp" replaces that entry while "HOMEDIR=/tmp" does not.
        size_t nameLength = end ? static_cast<size_t>(end - *entry) + 1 : std::strlen(*entry);
        bool replaced = false;
        for (const std::string& setting : settings) {
            replaced = replaced || setting.compare(0, nameLength, *entry, nameLength) == 0;
        }
        if (!replaced) {
            environment.push_back(*entry);
        }
    }
    environment.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) {
        return -1;
    }
    posix_spawnattr_t attributes;
    if (posix_spawnattr_init(&attributes) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return -1;
    }
    // As a shell starts a program: a write to a pipe whose reader has gone ends it, whatever
    // the test runner did with SIGPIPE.
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    // The spawn functions return their error instead of setting errno. The first one is kept in
    // status, the steps after it are skipped, and it reaches the caller through errno below.
    int status = posix_spawnattr_setsigdefault(&attributes, &defaults);
    status = status ? status : posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    status = status ? status : posix_spawn_file_actions_adddup2(&actions, in, 0);
    status = status ? status : posix_spawn_file_actions_adddup2(&actions, out, 1);
    status = status ? status : posix_spawn_file_actions_adddup2(&actions, err, 2);
    pid_t pid = -1;
    status = status ? status : posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), environment.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (status != 0) {
        errno = status;
        return -1;
    }
    return pid;
}

ChildResult runAsNobody(const std::string& command, const std::vector<std::string>& arguments) {
    // The last "sh" becomes $0 of the command, so the caller's arguments start at $1. Switching to
    // another user requires the test to run with the privilege to do so.
    std::vector<std::string> argv{"setpriv", "--reuid=" + std::to_string(NOBODY_UID),
                                  "--regid=" + std::to_string(NOGROUP_GID), "--clear-groups", "sh", "-c", command, "sh"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return runCommand(argv);
}

bool makeFifoAsNobody(const std::string& path) {
    // The path travels as "$1" and not inside the command text, so blanks or quotes in it need no
    // escaping.
    return runAsNobody("mkdir -p \"$(dirname \"$1\")\" && mkfifo \"$1\"", {path}).exitCode == 0;
}

ChildResult runInChild(const std::function<int()>& body, const std::string& input) {
    ChildResult refused;
    if (forkRefused("runInChild", refused.err)) {
        return refused;
    }
    return collect([&](const StreamPipes& pipes) {
        // Text still in the stdio buffers would be copied by fork and then written by both
        // processes.
        fflush(nullptr);
        pid_t pid = fork();
        if (pid == 0) {
            dup2(pipes.in[0], 0);
            dup2(pipes.out[1], 1);
            dup2(pipes.err[1], 2);
            // A body that reads its input to the end must not hold the writing end itself.
            close(pipes.in[1]);
            // O_CLOEXEC acts only on an exec, which does not happen here. With a reading end of
            // its own the child would not notice that the reader has gone.
            close(pipes.out[0]);
            close(pipes.err[0]);
            int code = body();
            // _exit does not flush stdio, so this has to come first. _exit is used because the
            // test runner's exit handlers must not run a second time in the child.
            fflush(nullptr);
            _exit(code);
        }
        return pid;
    }, input);
}

ChildResult runCommand(const std::vector<std::string>& argv, const std::string& input) {
    return collect([&](const StreamPipes& pipes) {
        return startCommand(argv, pipes.in[0], pipes.out[1], pipes.err[1]);
    }, input);
}

// The child gets no input, and SIGPIPE has its default action at the start. Unless the program
// changes that, its first write to standard output ends it, which shows in the result's signal.
ChildResult runWithOutputClosed(const std::vector<std::string>& argv, const std::vector<std::string>& settings) {
    return collect([&](const StreamPipes& pipes) {
        return startCommand(argv, pipes.in[0], pipes.out[1], pipes.err[1], settings);
    }, "", true);
}

}  // namespace testsupport
