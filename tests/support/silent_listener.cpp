/*
 * Accepts loopback connections on a thread and keeps them open unanswered; a byte in a pipe tells
 * that thread to stop.
 */
#include "support/silent_listener.h"

#include "support/loopback_listener.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace testsupport {

SilentListener::SilentListener() {
    listener_ = listenOnLoopback("silent listener", &port_);
    if (::pipe(wakePipe_) != 0) {
        std::perror("silent listener");
        std::abort();
    }
    // The thread starts last because serve() uses the listener and the pipe at once.
    thread_ = std::thread([this] { serve(); });
}

SilentListener::~SilentListener() {
    ssize_t written = ::write(wakePipe_[1], "x", 1);
    (void)written;
    // Only after the join may accepted_ be read without a lock and the descriptors that serve()
    // polls be closed.
    thread_.join();
    for (int fd : accepted_) {
        ::close(fd);
    }
    ::close(listener_);
    ::close(wakePipe_[0]);
    ::close(wakePipe_[1]);
}

void SilentListener::serve() {
    for (;;) {
        pollfd watched[] = {{wakePipe_[0], POLLIN, 0}, {listener_, POLLIN, 0}};
        if (::poll(watched, 2, -1) < 0 || watched[0].revents) {
            return;
        }
        int fd = ::accept(listener_, nullptr, nullptr);
        if (fd >= 0) {
            accepted_.push_back(fd);
        }
    }
}

}  // namespace testsupport
