/*
 * Fills the accept queue of a loopback listener with one connection that is never accepted, and
 * holds both sockets open until destruction.
 */
#include "support/full_listener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "support/loopback_listener.h"

namespace testsupport {

FullListener::FullListener() {
    // With a backlog of 0 Linux still queues one completed connection; queued_ takes that place
    // below.
    listener_ = listenOnLoopback("full listener", &port_, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port_));
    queued_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (queued_ < 0 || ::connect(queued_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        std::perror("full listener");
        std::abort();
    }
}

FullListener::~FullListener() {
    ::close(queued_);
    ::close(listener_);
}

}  // namespace testsupport
