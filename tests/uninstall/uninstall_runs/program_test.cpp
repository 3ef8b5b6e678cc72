// The uninstall program itself: what it links, its usage text and the roots it refuses.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "support/child_process.h"
#include "support/file_text.h"
#include "support/temp_dir.h"

namespace {

using testing::HasSubstr;
using testing::Not;
namespace fs = std::filesystem;

TEST(UninstallProgram, LinksNoArchiveCode) {
    testsupport::ChildResult symbols = testsupport::runCommand({"nm", "-C", UNINSTALL_PROGRAM});
    ASSERT_EQ(symbols.exitCode, 0) << symbols.err;
    EXPECT_THAT(symbols.out, HasSubstr("unzipMain"));
    for (const char* name : {"inflate", "zip_open", "explode"}) {
        EXPECT_THAT(symbols.out, Not(HasSubstr(name))) << name;
    }
}

TEST(UninstallProgram, PrintsItsUsage) {
    testsupport::ChildResult run = testsupport::runCommand({UNINSTALL_PROGRAM, "-h"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out,
              "Orvane Server Products Uninstall Program\n"
              "Usage: uninstall [-s -u <uid> -p <password -l <LdapURL>] [-h] [-force]\n"
              "Options:\n"
              "   -h            print out this message\n"
              "   -s            silent uninstallation mode\n"
              "   -S            Umbrix specific uninstallation\n"
              "   -u <uid>      server configuration admin ID\n"
              "   -p <password> server configuration admin password\n"
              "   -l <LdapURL>  configuration Ldap URL\n"
              "   -force\tforce silent uninstall even with wrong admin ID and admin password\n");
}

// Each refusal ends with 1 and removes nothing; an unknown option shows the usage before
// anything else happens.
TEST(UninstallProgram, RefusalsEndWithStatus1) {
    const struct {
        const char* name;
        std::vector<const char*> markers;  ///< files made in the program's directory
        std::vector<std::string> arguments;
        std::string expected;  ///< in the output; the usage in place of an empty text
        bool whole;            ///< the output is the expected text and nothing else
    } cases[] = {
        {"not a server root", {}, {"-s"}, " is not a server root\n", false},
        {"no records", {".kelvora"}, {"-s"}, "ERROR: uninstallation database not found\n", false},
        {"unknown option", {".kelvora"}, {"-x"}, "", true},
        {"option without its value", {".kelvora"}, {"-s", "-u"}, "", true},
    };
    testsupport::ChildResult help = testsupport::runCommand({UNINSTALL_PROGRAM, "-h"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        std::string program = dir.file("uninstall");
        fs::copy_file(UNINSTALL_PROGRAM, program);
        for (const char* marker : c.markers) {
            testsupport::writeFile(dir.file(marker), "");
        }
        std::vector<std::string> argv{program};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        testsupport::ChildResult run = testsupport::runCommand(argv);
        EXPECT_EQ(run.exitCode, 1);
        std::string expected = c.expected.empty() ? help.out : c.expected;
        if (c.whole) {
            EXPECT_EQ(run.out, expected);
        } else {
            EXPECT_THAT(run.out, HasSubstr(expected));
        }
        EXPECT_TRUE(fs::exists(program));
    }
}

}  // namespace
