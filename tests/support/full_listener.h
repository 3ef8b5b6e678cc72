// A TCP listener on 127.0.0.1 whose backlog is full, so that connecting to it never completes.
#pragma once

namespace testsupport {

/// Stands for a server that does not even answer a connection: it listens with no
/// backlog, one connection of its own waits there unaccepted, and on loopback every
/// further attempt to connect goes unanswered until the client gives up.
class FullListener {
public:
    FullListener();
    ~FullListener();
    FullListener(const FullListener&) = delete;
    FullListener& operator=(const FullListener&) = delete;

    int port() const { return port_; }

private:
    int listener_ = -1;
    int queued_ = -1;
    int port_ = 0;
};

}  // namespace testsupport
