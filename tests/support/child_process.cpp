#include "support/child_process.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

namespace {

void drain(int outFd, int errFd, int inFd, const std::string& input, ChildResult& result) {
    size_t written = 0;
    if (input.empty()) {
        close(inFd);
        inFd = -1;
    }
    char buf[65536];
    while (outFd >= 0 || errFd >= 0 || inFd >= 0) {
        struct pollfd fds[3] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}, {inFd, POLLOUT, 0}};
        if (poll(fds, 3, -1) < 0) {
            break;
        }
        for (int i = 0; i < 2; ++i) {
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
    int status = 0;
    struct rusage usage {};
    wait4(pid, &status, 0, &usage);
    exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    if (peakRssKb) {
        *peakRssKb = usage.ru_maxrss;
    }
}

ChildResult spawn(const std::function<void()>& inChild, const std::string& input) {
    ChildResult result;
    int out[2], err[2], in[2];
    if (pipe2(out, O_CLOEXEC) || pipe2(err, O_CLOEXEC) || pipe2(in, O_CLOEXEC)) {
        return result;
    }
    fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        // A body that reads its input to the end must not hold the writing end itself.
        close(in[1]);
        close(out[0]);
        close(err[0]);
        inChild();
        _exit(127);
    }
    close(out[1]);
    close(err[1]);
    close(in[0]);
    drain(out[0], err[0], in[1], input, result);
    reap(pid, result.exitCode, result.signal, &result.peakRssKb);
    return result;
}

}  // namespace

void waitForChild(int pid, int& exitCode, int& signal) {
    reap(pid, exitCode, signal, nullptr);
}

ChildResult runInChild(const std::function<int()>& body, const std::string& input) {
    return spawn([&] {
        int code = body();
        fflush(nullptr);
        _exit(code);
    }, input);
}

ChildResult runCommand(const std::vector<std::string>& argv, const std::string& input) {
    return spawn([&] {
        std::vector<char*> args;
        for (const std::string& a : argv) {
            args.push_back(const_cast<char*>(a.c_str()));
        }
        args.push_back(nullptr);
        execvp(args[0], args.data());
    }, input);
}

}  // namespace testsupport
