/*
 * Forks a child on a new pseudo-terminal and gathers its terminal output, standard error, reports
 * and ready signal in one poll loop. Both runInPty overloads share that loop and differ only in
 * the callback that decides when to type: one waits for the ready signal, the other for text on
 * the terminal. The loop runs until all four streams have closed; then the reports are split into
 * names and values and the child is waited for.
 */
#include "pty_session.h"

#include "support/child_process.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/child_process.h"

namespace dialogtest {

namespace {

constexpr auto kChildLifetime = std::chrono::seconds(30);

// Carries on after short writes and interrupted calls. Any other failure drops the rest silently,
// so callers learn of it only from what the session then lacks.
void writeAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return;
        }
        done += static_cast<size_t>(n);
    }
}

/// The parent's end of one stream of the child; -1 once it is closed.
struct Stream {
    int fd;
    std::string* sink;
};

// Reads name, NUL, value, NUL repeatedly. A last pair without its closing NUL, as a killed child
// can leave, is dropped, and a repeated name keeps its latest value.
void parseReports(const std::string& stream, std::map<std::string, std::string>& out) {
    size_t at = 0;
    while (at < stream.size()) {
        size_t nameEnd = stream.find('\0', at);
        size_t valueEnd = nameEnd == std::string::npos ? nameEnd : stream.find('\0', nameEnd + 1);
        if (valueEnd == std::string::npos) {
            return;
        }
        out[stream.substr(at, nameEnd - at)] = stream.substr(nameEnd + 1, valueEnd - nameEnd - 1);
        at = valueEnd + 1;
    }
}

[[noreturn]] void runChild(const std::function<int(PtyChild&)>& body, const PtyOptions& options,
                           int errFd, int readyFd, int reportFd) {
    // The duplicate does not inherit close-on-exec, so a program the body executes keeps this
    // standard error.
    dup2(errFd, 2);
    if (options.term) {
        setenv("TERM", options.term, 1);
    } else {
        unsetenv("TERM");
    }
    PtyChild child(readyFd, reportFd);
    int code = body(child);
    // _exit() skips stdio flushing as well as the exit handlers and static destructors copied from
    // the test process, so buffered output has to be written out here.
    fflush(nullptr);
    _exit(code);
}

/// Types keys into the session: called after every read with all the
/// terminal output and the ready signal so far.
using Typist = std::function<void(int master, const std::string& terminal, const std::string& readySignal)>;

PtyResult runSession(const std::function<int(PtyChild&)>& body, const PtyOptions& options, const Typist& type) {
    // The early returns below leave exitCode at -1, which no normal exit produces.
    PtyResult result;
    if (testsupport::forkRefused("runInPty", result.err)) {
        return result;
    }
    int err[2], ready[2], report[2];
    // Close-on-exec keeps these ends out of programs the body executes; a copy held there could
    // delay end of file.
    if (pipe2(err, O_CLOEXEC) || pipe2(ready, O_CLOEXEC) || pipe2(report, O_CLOEXEC)) {
        return result;
    }
    struct winsize size = {};
    size.ws_row = options.rows;
    size.ws_col = options.columns;
    int master = -1;
    // Otherwise the child would inherit buffered text and write it a second time.
    fflush(nullptr);
    pid_t pid = forkpty(&master, nullptr, nullptr, &size);
    if (pid == 0) {
        runChild(body, options, err[1], ready[1], report[1]);
    }
    // The parent must give up its write ends, or its reads would never see end of file and the
    // loop would not finish.
    close(err[1]);
    close(ready[1]);
    close(report[1]);
    if (pid < 0) {
        close(err[0]);
        close(ready[0]);
        close(report[0]);
        return result;
    }
    std::string readySignal;
    std::string reports;
    Stream streams[] = {{master, &result.terminal}, {err[0], &result.err},
                        {report[0], &reports}, {ready[0], &readySignal}};
    auto deadline = std::chrono::steady_clock::now() + kChildLifetime;
    for (;;) {
        struct pollfd fds[4];
        int openStreams = 0;
        for (int i = 0; i < 4; ++i) {
            // poll() skips negative descriptors, so closed streams keep their slots and both
            // arrays stay aligned.
            fds[i] = {streams[i].fd, POLLIN, 0};
            openStreams += streams[i].fd >= 0;
        }
        if (openStreams == 0) {
            break;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            // Prevents a second kill; the loop goes on to collect what is left.
            deadline = std::chrono::steady_clock::time_point::max();
        }
        // The 100 ms limit lets the deadline be checked even when the child is silent.
        if (poll(fds, 4, 100) < 0 && errno != EINTR) {
            break;
        }
        for (int i = 0; i < 4; ++i) {
            if (streams[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) {
                continue;
            }
            char buf[4096];
            ssize_t n = read(streams[i].fd, buf, sizeof buf);
            if (n > 0) {
                streams[i].sink->append(buf, static_cast<size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                // On Linux a read from the master fails with EIO once the slave side is closed, so
                // an error ends a stream just as zero bytes do.
                close(streams[i].fd);
                streams[i].fd = -1;
            }
        }
        if (streams[0].fd >= 0) {
            type(master, result.terminal, readySignal);
        }
    }
    parseReports(reports, result.reports);
    // Waiting comes after the draining, since a child blocked on a full pipe would never exit.
    testsupport::waitForChild(pid, result.exitCode, result.signal);
    return result;
}

}  // namespace

void PtyChild::ready() {
    writeAll(readyFd_, "r");
}

void PtyChild::report(const std::string& name, const std::string& value) {
    writeAll(reportFd_, name + '\0' + value + '\0');
}

PtyResult runInPty(const std::function<int(PtyChild&)>& body, const std::string& keys,
                   const PtyOptions& options) {
    bool typed = false;
    return runSession(body, options, [&](int master, const std::string&, const std::string& readySignal) {
        if (!typed && !readySignal.empty()) {
            writeAll(master, keys);
            typed = true;
        }
    });
}

PtyResult runInPty(const std::function<int(PtyChild&)>& body, const std::vector<PtyStep>& steps,
                   const PtyOptions& options) {
    size_t next = 0;
    // Each search starts behind the previous match, so a prompt that appears twice needs two
    // showings to satisfy two steps.
    size_t searchFrom = 0;
    return runSession(body, options, [&](int master, const std::string& terminal, const std::string&) {
        while (next < steps.size()) {
            size_t found = terminal.find(steps[next].waitFor, searchFrom);
            if (found == std::string::npos) {
                return;
            }
            searchFrom = found + steps[next].waitFor.size();
            writeAll(master, steps[next].keys);
            ++next;
        }
    });
}

}  // namespace dialogtest
