// The port check of the silent run and the port screens, and the yes-or-no
// and directory checks of the user-directory screens.
#include "preinstall_runs.h"
#include "web-preinstall/hidden_screens.h"
#include "web-preinstall/port_check.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// checkPort returns null for a usable port. Mapping that to an empty string lets the tests compare
// acceptance and refusal in the same way.
std::string checked(const std::string& text) {
    const char* message = checkPort(text.c_str());
    return message ? message : "";
}

// The spacing is part of the expected text: two spaces after "ERROR:" and eight before the second
// line, where the other port messages have one and seven.
std::string notANumber(const std::string& text) {
    return "ERROR:  Port " + text + " is not a valid port number.\n        Please try again.";
}

std::string outOfRange(const std::string& value) {
    return "ERROR: Port " + value + " is not a valid port number.\n       Please choose another port less than 65535.\n";
}

std::string cannotBind(int port) {
    return "ERROR: Unable to bind to port " + std::to_string(port) + ".\n       Please choose another port.\n";
}

}  // namespace

// The form is judged before the range: "-1" counts as a number and is out of range, while "+80"
// and "080" are not numbers at all. The twenty-digit value does not fit in 64 bits and is reported
// as no number, but 4294967376, which is 4294967296 + 80, still gets the range message.
TEST(CheckPort, OnlyPlainDecimalPortsInRangeAreNumbers) {
    const struct {
        const char* text;
        std::string message;
    } cases[] = {
        {"", notANumber("")},
        {"80a", notANumber("80a")},
        {"080", notANumber("080")},
        {" 80", notANumber(" 80")},
        {"+80", notANumber("+80")},
        {"80 ", notANumber("80 ")},
        {"100000junk", notANumber("100000junk")},
        {"99999999999999999999", notANumber("99999999999999999999")},
        {"-1", outOfRange("-1")},
        {"0", outOfRange("0")},
        {"65536", outOfRange("65536")},
        {"4294967376", outOfRange("4294967376")},  // 80 once cut to 32 bits
    };
    for (const auto& c : cases) {
        EXPECT_EQ(checked(c.text), c.message) << c.text;
    }
}

TEST(CheckPort, APortInUseOrTheAcceptedAdminPortCannotBeBound) {
    // Has to stay alive until the check has run, since the destructor releases the port.
    preinstalltest::HeldPort held;
    EXPECT_EQ(checked(std::to_string(held.port())), cannotBind(held.port()));
    int free = preinstalltest::freePort();
    EXPECT_EQ(checked(std::to_string(free)), "");
    EXPECT_EQ(isPortAvailable(free), 1);
    // adminPort is a global that the check compares with, so the expectations that the port is
    // free have to come before this assignment.
    adminPort = free;
    EXPECT_EQ(isPortAvailable(free), 0);
    EXPECT_EQ(checked(std::to_string(free)), cannotBind(free));
}

TEST(CheckPort, TheHighestPortPassesTheNumberChecks) {
    // As the accepted admin port it is refused by the bind check alone, whatever holds it here.
    adminPort = 65535;
    EXPECT_EQ(checked("65535"), cannotBind(65535));
}

// The results are 2 for yes, 3 for no and 0 for neither. The default counts only when the typed
// text is empty or a bare newline: "maybe" gives 0 despite its default "Yes". A null or empty
// default means no.
TEST(ParseYesNo, TheTypedAnswerOrElseTheDefaultDecides) {
    const struct {
        const char* typed;
        const char* defaultText;
        int result;
    } cases[] = {
        {"y", "No", 2}, {"Yes", nullptr, 2}, {"n", "Yes", 3}, {"N", nullptr, 3}, {"maybe", "Yes", 0},
        {"", "Yes", 2}, {"\n", "yes", 2}, {"", "No", 3}, {"", "sure", 0}, {"", nullptr, 3}, {"", "", 3},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parseYesNo(c.typed, c.defaultText), c.result)
            << "typed '" << c.typed << "' default " << (c.defaultText ? c.defaultText : "none");
    }
}

TEST(UserDirectoryChecks, BadUrlsAndClosedPortsGiveTheirReasons) {
    // The port has just been released and nothing listens there, so the connection is refused and
    // the test needs no directory server.
    std::string closed = "ldap://127.0.0.1:" + std::to_string(preinstalltest::freePort()) + "/o=example";
    EXPECT_EQ(checkUgLdapUrl("not a url"), "The URL \"not a url\" is not of valid format.\n");
    EXPECT_EQ(checkUgLdapUrl(closed.c_str()),
              "Cannot connect to URL \"" + closed +
                  "\".\n       The server may have been down. Please fix the problem\n       before proceeding "
                  "with installation.\n");
    EXPECT_EQ(checkUgLdapBind(closed.c_str(), "cn=admin", "secret"),
              "Cannot connect to LDAP server.\n       The server may have been down. Please fix the problem\n"
              "       before proceeding with installation.\n");
    // The same malformed URL gets another wording here than from checkUgLdapUrl.
    EXPECT_EQ(checkUgLdapBind("not a url", "cn=admin", "secret"), "Invalid URL \"not a url\".\n");
}
