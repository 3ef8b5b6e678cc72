// Binaries-only runs of setup: every component, no program, the kept install cache, a rerun.
#include <filesystem>

#include <sys/stat.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "setup_run.h"
#include "support/file_text.h"

namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;
using testing::Not;

// Runs setup twice with the same arguments on one workspace. The second run counts as skipping a
// file when the file's inode and modification time are the same as after the first.
TEST(SetupBinariesOnly, InstallsEveryComponentRunsNoProgramAndARerunSkipsEveryUnchangedFile) {
    setupprogram::SetupWorkspace workspace;
    std::vector<std::string> arguments{"-b", workspace.root(), "-i", workspace.package().path()};
    setupprogram::RunResult first = setupprogram::runSetup(workspace, arguments);

    ASSERT_EQ(first.exitCode, 0) << first.err;
    // The whole output is compared, so both the order of the components and the absence of any
    // further line matter.
    EXPECT_EQ(first.out, "Extracting Fixture Base ...\nExtracting Fixture Web Core ...\n"
                         "Extracting Fixture Web Documents ...\nExtracting Fixture Tools ...\n");
    EXPECT_TRUE(workspace.package().calls().empty());
    for (const char* path : {"startconsole", "web/bin/webcore.txt", "web/docs/keep.html", "tools/tool.txt"}) {
        EXPECT_TRUE(fs::exists(workspace.root() + "/" + path)) << path;
    }
    std::string cachePath = workspace.root() + "/setup/install.inf";
    struct stat status {};
    ASSERT_EQ(stat(cachePath.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    std::string cache = testsupport::readFile(cachePath);
    EXPECT_THAT(cache, testing::ContainsRegex("\nConfigDirectoryLdapURL=   ldap://[^/:]+:389/\n"));
    EXPECT_THAT(cache, HasSubstr("ServerRoot=   " + workspace.root() + "\n"));
    // No password the administrator did not give.
    for (const char* key : {"ConfigDirectoryAdminPwd", "SetupType", "InstallType", "InstallWhich"}) {
        EXPECT_THAT(cache, Not(HasSubstr(key))) << key;
    }
    EXPECT_TRUE(workspace.leftInTemporary().empty());

    // Must be taken between the two runs. Equal content would not be enough, since a file
    // rewritten with the same bytes gets a new modification time or inode.
    std::vector<std::string> installed = setupprogram::fileIdentities(workspace.root() + "/web");
    std::vector<std::string> tools = setupprogram::fileIdentities(workspace.root() + "/tools");
    setupprogram::RunResult second = setupprogram::runSetup(workspace, arguments);
    ASSERT_EQ(second.exitCode, 0) << second.err;
    EXPECT_EQ(setupprogram::fileIdentities(workspace.root() + "/web"), installed);
    EXPECT_EQ(setupprogram::fileIdentities(workspace.root() + "/tools"), tools);
    EXPECT_TRUE(workspace.leftInTemporary().empty());
}

}  // namespace
