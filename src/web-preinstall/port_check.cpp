/*
 * Checks a typed port for form, range and availability, in that order, and returns the first
 * failure as text in one shared static buffer. Availability also depends on adminPort: the caller
 * stores the administration port there once it is accepted, so that the next port checked cannot
 * be the same one.
 */
#include "web-preinstall/port_check.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/port_probes.h"

// No port that passes the range check equals -3, so nothing is excluded until a real port is
// stored.
int adminPort = -3;

namespace {

constexpr long kHighestPort = 65535;

char portMessage[1024];

}  // namespace

int isPortAvailable(int port) {
    if (port == adminPort) {
        return 0;
    }
    return isPortFree(port) ? 1 : 0;
}

const char* checkPort(const char* text) {
    if (!text) {
        text = "";
    }
    // strtol does not clear errno on success, so an earlier ERANGE would make a good port look
    // invalid.
    errno = 0;
    long value = strtol(text, nullptr, 10);
    char canonical[32];
    // Printing the value back exposes other spellings: "080" returns as "80" and an empty text as
    // "0", so neither matches.
    snprintf(canonical, sizeof canonical, "%ld", value);
    // Only the plain decimal form counts: no sign, blank, leading zero or trailing text.
    if (errno == ERANGE || strcmp(canonical, text) != 0) {
        snprintf(portMessage, sizeof portMessage,
                 "ERROR:  Port %s is not a valid port number.\n        Please try again.", text);
        return portMessage;
    }
    if (value < 1 || value > kHighestPort) {
        snprintf(portMessage, sizeof portMessage,
                 "ERROR: Port %ld is not a valid port number.\n       Please choose another port less than %ld.\n",
                 value, kHighestPort);
        return portMessage;
    }
    if (!isPortAvailable(static_cast<int>(value))) {
        snprintf(portMessage, sizeof portMessage,
                 "ERROR: Unable to bind to port %ld.\n       Please choose another port.\n", value);
        return portMessage;
    }
    return nullptr;
}

int portNumber(const char* text) {
    return static_cast<int>(strtol(text, nullptr, 10));
}
