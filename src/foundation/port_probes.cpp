/*
 * Tests a port by binding a short-lived socket to it, and draws random ports until one passes. The
 * socket is closed again on return, so the answer holds only for that moment: another process may
 * take the port before the caller binds it.
 */
#include "foundation/port_probes.h"

#include <cstdlib>
#include <ctime>
#include <netinet/in.h>
#include <sys/socket.h>

#include "foundation/file_handles.h"

namespace {

constexpr int LOWEST_PORT = 1;
constexpr int HIGHEST_PORT = 65535;
constexpr int FIRST_UNPRIVILEGED_PORT = 1024;
constexpr int RANDOM_PORT_SPAN = 64511;  // 1024 to 65534

}  // namespace

int isPortFree(int port) {
    if (port < LOWEST_PORT || port > HIGHEST_PORT) {
        return 0;
    }
    UniqueFd probe(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!probe.valid()) {
        return 0;
    }
    struct sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(static_cast<uint16_t>(port));
    return bind(probe.get(), reinterpret_cast<struct sockaddr*>(&address), sizeof address) == 0;
}

int randomFreePort() {
    srand(static_cast<unsigned>(time(nullptr)));
    for (;;) {
        // The remainder runs from 0 to 64510, so the sum runs from 1024 to 65534.
        int port = rand() % RANDOM_PORT_SPAN + FIRST_UNPRIVILEGED_PORT;
        if (isPortFree(port)) {
            return port;
        }
    }
}
