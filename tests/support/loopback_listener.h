// A listening TCP socket on 127.0.0.1 for the stand-in servers of the tests.
#pragma once

namespace testsupport {

/// A socket listening on 127.0.0.1 at a port the system chose, which goes to port;
/// ends the test program with a message naming who asked when there is none.
int listenOnLoopback(const char* who, int* port, int backlog = 16);

}  // namespace testsupport
