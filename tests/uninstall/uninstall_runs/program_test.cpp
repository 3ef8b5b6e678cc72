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

TEST(UninstallProgram, RefusesWhatIsNoInstalledServerRoot) {
    testsupport::TempDir dir;
    std::string program = dir.file("uninstall");
    fs::copy_file(UNINSTALL_PROGRAM, program);
    testsupport::ChildResult notRoot = testsupport::runCommand({program, "-s"});
    EXPECT_EQ(notRoot.exitCode, 0);
    EXPECT_THAT(notRoot.out, HasSubstr("ERROR: " + dir.path() + " is not a server root\n"));

    testsupport::writeFile(dir.file(".kelvora"), "");
    testsupport::ChildResult noRecords = testsupport::runCommand({program, "-s"});
    EXPECT_EQ(noRecords.exitCode, 0);
    EXPECT_THAT(noRecords.out, HasSubstr("ERROR: uninstallation database not found\n"));
    EXPECT_TRUE(fs::exists(program));
}

}  // namespace
