// The options that end setup before any installation, with their texts and statuses.
#include <gtest/gtest.h>

#include "setup_run.h"

namespace {

using setupprogram::runSetup;
using setupprogram::SetupWorkspace;

const char* const kUsage =
    "Orvane Server Products Setup Program Version 4.5\n"
    "Usage: setup [-options] [argument]\n"
    "Options:\n"
    "   -h            print out this message\n"
    "   -s            silent installation mode\n"
    "   -f <file>     specify <file> as silent installation script\n"
    "   -b <dir>      only install binaries, but no configuration\n"
    "   -k            keep installation cache\n"
    "   -S            Umbrix specific installation\n"
    "   -r            Umbrix specific reconfiguration\n";

// One run of setup and all it may show: both output streams are compared whole, so an empty string
// demands silence on that stream.
struct EndingCase {
    const char* name;
    std::vector<std::string> arguments;  ///< "@pkg" stands for the package directory
    int status;
    std::string out;
    std::string err;
};

/// What getopt prints for a faulty option: the program's path first.
std::string optionError(const std::string& text) {
    // getopt starts its messages with argv[0], which is this same path in each run. The text
    // "invalid option -- 'x'" becomes the path, a colon, a space, the text and a newline.
    return std::string(setupprogram::setupProgram()) + ": " + text + "\n";
}

TEST(SetupCommandLine, OptionsThatEndTheRunPrintTheirTextsAndStatuses) {
    // With -h first, the later -s changes nothing. Both -x and -? end with status 1, but only -x
    // draws a getopt message, because getopt knows the question mark as an option. In "-s -f" the
    // -f comes last and so has no argument to take.
    const EndingCase cases[] = {
        {"usage", {"-h"}, 0, kUsage, ""},
        {"usage wins over later options", {"-h", "-s"}, 0, kUsage, ""},
        {"version", {"-v"}, 0, "Setup Program Version 4.2 build 2003.189.2320\n", ""},
        {"unknown option", {"-x"}, 1, "", optionError("invalid option -- 'x'")},
        {"question mark, which the option string holds", {"-?"}, 1, "", ""},
        {"script option without its file", {"-s", "-f"}, 1, "", optionError("option requires an argument -- 'f'")},
        {"silent run without a script", {"-s", "-i", "@pkg"}, 1, "", "ERROR:Silent Installation script not found\n"},
        {"silent script that is missing", {"-s", "-f", "no-such.inf", "-i", "@pkg"}, 1, "",
         "ERROR:Silent Installation script not found\n"},
        {"package without setup.inf", {"-s", "-i", "/nonexistent/pkg/"}, 1, "",
         "ERROR: Information file (setup.inf) not found\n"},
    };
    // One workspace serves all cases, so anything a run left in the temporary directory would also
    // show up in the cases after it.
    SetupWorkspace workspace;
    for (const EndingCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> arguments;
        for (const std::string& argument : c.arguments) {
            // The table is built before the workspace exists, so the package path can only be
            // filled in here.
            arguments.push_back(argument == "@pkg" ? workspace.package().path() : argument);
        }
        setupprogram::RunResult result = runSetup(workspace, arguments);
        EXPECT_EQ(result.exitCode, c.status);
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(result.err, c.err);
        EXPECT_TRUE(workspace.leftInTemporary().empty());
    }
}

}  // namespace
