/*
 * Checks how an event's program, command and argument text become an argument vector, and which
 * paths are tried to find the program. The split helper turns the raw slots into strings so that
 * cases can be compared as lists.
 */
#include "loadbal-plugin/event_arguments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

/// The arguments of the vector up to its first NULL.
std::vector<std::string> split(const char* path, const char* command, const char* arguments) {
    // The slots may point into this text, so the builder gets a writable copy that lives until the
    // results are copied out.
    std::string copy = arguments ? arguments : "";
    char* slots[EVENT_ARGUMENT_SLOTS];
    // Null and empty text differ: null adds no argument, while "" adds one empty argument.
    buildArgumentVector(path, command, arguments ? &copy[0] : nullptr, slots);
    std::vector<std::string> result;
    for (int i = 0; i < EVENT_ARGUMENT_SLOTS && slots[i]; ++i) {
        result.emplace_back(slots[i]);
    }
    // The last slot must be NULL even when the others are full, since that NULL ends the vector.
    EXPECT_EQ(nullptr, slots[EVENT_ARGUMENT_SLOTS - 1]);
    return result;
}

struct SplitCase {
    const char* command;
    const char* arguments;
    std::vector<std::string> expected;
};

}  // namespace

// Each blank ends an argument, so two in a row give an empty one between them and a trailing blank
// gives an empty last one. A null or empty command takes no slot.
TEST(EventArguments, SplitsAtEveryBlank) {
    const SplitCase cases[] = {
        {"CmdLow.pl", "low", {"perl", "CmdLow.pl", "low"}},
        {"cmd", "a  b", {"perl", "cmd", "a", "", "b"}},
        {"cmd", "a ", {"perl", "cmd", "a", ""}},
        {"cmd", " a", {"perl", "cmd", "", "a"}},
        {"", "a b", {"perl", "a", "b"}},
        {nullptr, "a", {"perl", "a"}},
        {"cmd", "", {"perl", "cmd", ""}},
        {"cmd", nullptr, {"perl", "cmd"}},
        {"cmd", "tab\tstays", {"perl", "cmd", "tab\tstays"}},
    };
    for (const SplitCase& c : cases) {
        EXPECT_EQ(c.expected, split("perl", c.command, c.arguments))
            << (c.command ? c.command : "(null)") << " / " << (c.arguments ? c.arguments : "(null)");
    }
}

TEST(EventArguments, ManyArgumentsFillSlot1023WithTheRestOfTheText) {
    std::string arguments;
    for (int i = 0; i < 1100; ++i) {
        arguments += std::to_string(i) + " ";
    }
    std::vector<std::string> result = split("perl", "cmd", arguments.c_str());
    // Slots 0 and 1 hold perl and cmd, so number n lands in slot n + 2 until the split stops.
    ASSERT_EQ(1024u, result.size());
    EXPECT_EQ("0", result[2]);
    EXPECT_EQ("1020", result[1022]);
    // slots 2 to 1022 hold 0 to 1020; the rest, blanks included, stays in slot 1023
    std::string rest;
    for (int i = 1021; i < 1100; ++i) {
        rest += std::to_string(i) + " ";
    }
    EXPECT_EQ(rest, result[1023]);
}

TEST(ProgramCandidates, SearchPathOnlyForANameWithoutSlash) {
    EXPECT_EQ((std::vector<std::string>{"/opt/x/run.sh"}), programCandidates("/opt/x/run.sh", "/bin"));
    EXPECT_EQ((std::vector<std::string>{"bin/run"}), programCandidates("bin/run", "/bin"));
    // The empty element between the two colons stands for the current directory and yields the
    // bare name.
    EXPECT_EQ((std::vector<std::string>{"/a/perl", "perl", "/b/perl"}), programCandidates("perl", "/a::/b"));
    // Without a search path, /bin and /usr/bin are tried in that order.
    EXPECT_EQ((std::vector<std::string>{"/bin/perl", "/usr/bin/perl"}), programCandidates("perl", nullptr));
    EXPECT_TRUE(programCandidates("", "/bin").empty());
}
