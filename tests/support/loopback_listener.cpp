/*
 * Opens a loopback TCP listener on a free port, or aborts the program when a step fails.
 */
#include "support/loopback_listener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdio>
#include <cstdlib>

namespace testsupport {

int listenOnLoopback(const char* who, int* port, int backlog) {
    int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    // The port in address is still 0, so bind picks a free one and getsockname then writes it
    // back. The caller must close the returned socket.
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        ::listen(listener, backlog) != 0 || ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        std::perror(who);
        std::abort();
    }
    *port = ntohs(address.sin_port);
    return listener;
}

}  // namespace testsupport
