/*
 * Checks the port probes against a loopback socket that the test itself holds, so that no fixed
 * port number has to be available on the machine.
 */
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "foundation/port_probes.h"

namespace {

/// Binds 127.0.0.1 on a port the system picks; returns the socket and the port.
int holdLoopbackPort(int& port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    struct sockaddr_in address = {};
    address.sin_family = AF_INET;
    // The port is left at 0, which makes the system choose one; getsockname then reads it back.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd < 0 || bind(fd, reinterpret_cast<struct sockaddr*>(&address), length) != 0 ||
        getsockname(fd, reinterpret_cast<struct sockaddr*>(&address), &length) != 0) {
        return -1;
    }
    port = ntohs(address.sin_port);
    return fd;
}

}  // namespace

TEST(PortProbes, PortHeldByThisTestIsNotFree) {
    int port = 0;
    int fd = holdLoopbackPort(port);
    ASSERT_GE(fd, 0);
    // A port that is bound but not yet listening already counts as taken.
    EXPECT_EQ(isPortFree(port), 0);
    ASSERT_EQ(listen(fd, 1), 0);
    EXPECT_EQ(isPortFree(port), 0);
    close(fd);
    EXPECT_EQ(isPortFree(port), 1);
}

TEST(PortProbes, PortsOutsideTheTcpRangeAreNeverFree) {
    // Cut to 16 bits, 70000 would turn into the valid port 4464, so the range must be checked
    // first.
    for (int port : {0, -1, 65536, 70000}) {
        EXPECT_EQ(isPortFree(port), 0) << port;
    }
}

TEST(PortProbes, RandomFreePortIsAnUnprivilegedFreePort) {
    int port = randomFreePort();
    EXPECT_GE(port, 1024);
    EXPECT_LE(port, 65534);
    // Holds as long as no other process takes the port in between.
    EXPECT_EQ(isPortFree(port), 1);
}
