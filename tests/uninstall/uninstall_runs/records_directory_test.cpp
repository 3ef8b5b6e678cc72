// The records of a component (its description and file log below the setup directory) where
// the servers' user (nobody) could have changed them: uninstall takes nothing from them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "installed_root.h"
#include "support/file_text.h"

namespace records_directory {

using testing::HasSubstr;
using testing::Not;
using uninstalltest::InstalledRoot;
namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;
constexpr gid_t kNogroup = 65534;

/// nobody, in setup/web ($1), gives webcore the directory $2 as its Destination and lists $2/secret.txt
/// in its file log: by replacing the files (in a directory of its own) or by writing them (its own files).
const char kReplaceRecords[] =
    "cd \"$1\" && sed 's|^\\[webcore\\]$|&\\nDestination=   '\"$2\"'|' web.inf > web.inf.new && "
    "mv -f web.inf.new web.inf && { cat webcore.log; echo \"$2/secret.txt\"; } > webcore.log.new && "
    "mv -f webcore.log.new webcore.log";
const char kWriteRecords[] =
    "cd \"$1\" && record=$(sed 's|^\\[webcore\\]$|&\\nDestination=   '\"$2\"'|' web.inf) && "
    "printf '%s\\n' \"$record\" > web.inf && echo \"$2/secret.txt\" >> webcore.log";

/// Makes root's directory "roots" beside the root holding root's "secret.txt", gives nobody the
/// entries below the root and has nobody change the records with the command; the directory's path.
std::string changeRecordsAsNobody(const InstalledRoot& installed, const std::vector<std::string>& given,
                                  const char* command) {
    std::string roots = installed.beside("roots");
    fs::create_directories(roots);
    testsupport::writeFile(roots + "/secret.txt", "root's\n");
    EXPECT_EQ(chmod(fs::path(installed.root()).parent_path().c_str(), 0711), 0);
    for (const std::string& entry : given) {
        EXPECT_EQ(chown(installed.file(entry).c_str(), kNobody, kNogroup), 0);
    }
    testsupport::ChildResult changed = testsupport::runAsNobody(command, {installed.file("setup/web"), roots});
    EXPECT_EQ(changed.exitCode, 0) << changed.err;
    EXPECT_THAT(testsupport::readFile(installed.file("setup/web/web.inf")), HasSubstr("Destination=   " + roots));
    return roots;
}

// nobody's setup/web, or root's with the description and file log given to nobody: uninstall
// neither runs webcore's programs nor removes a file its changed records name; the component
// stays with its records, the run says why and ends 1. The others go.
TEST(RecordsDirectory, RecordsAnotherUserCouldChangeRemoveNothing) {
    const struct {
        const char* name;
        std::vector<std::string> given;  ///< given to nobody, below the root
        const char* command;
        const char* reason;
    } cases[] = {
        {"nobody's setup/web", {"setup/web"}, kReplaceRecords,
         "the directory @/setup/web or one on its way can be changed by other users"},
        {"nobody's records in root's setup/web", {"setup/web/web.inf", "setup/web/webcore.log"}, kWriteRecords,
         "other users can write it (owner 65534, mode 0644)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        InstalledRoot installed;
        ASSERT_EQ(installed.error(), "");
        std::string roots = changeRecordsAsNobody(installed, c.given, c.command);

        testsupport::ChildResult run = installed.uninstall({"-s", "-force"});
        std::string reason = c.reason;
        if (size_t at = reason.find('@'); at != std::string::npos) {
            reason.replace(at, 1, installed.root());
        }
        EXPECT_EQ(run.exitCode, 1) << run.out;
        EXPECT_THAT(run.out, HasSubstr("ERROR: The records of Fixture Web Core could have been changed by another "
                                       "user, so it is not removed: " +
                                       installed.file("setup/web/web.inf") + ": " + reason + "\n"));
        EXPECT_THAT(run.out, HasSubstr("ERROR: Fixture Web Core stays installed; its records are kept.\n"));
        EXPECT_EQ(testsupport::readFile(roots + "/secret.txt"), "root's\n");
        EXPECT_TRUE(fs::exists(installed.file("web/conf/web.conf")));
        EXPECT_TRUE(fs::exists(installed.file("setup/web/web.inf")));
        EXPECT_FALSE(fs::exists(installed.file("tools/tool.txt")));
        for (const std::string& call : installed.package().calls()) {
            EXPECT_THAT(call, Not(HasSubstr("webcore")));
        }
    }
}

// A silent reinstall over the web component's records in nobody's setup/web rewrites nothing
// there: it ends 1 naming the first of its sub-components, runs no program and leaves root's file.
TEST(RecordsDirectory, SetupRefusesRecordsAnotherUserCouldChange) {
    InstalledRoot installed;
    ASSERT_EQ(installed.error(), "");
    std::string roots = changeRecordsAsNobody(installed, {"setup/web"}, kReplaceRecords);

    setupprogram::RunResult run = installed.startSetup()->finish();
    EXPECT_EQ(run.exitCode, 1) << run.out;
    EXPECT_THAT(run.out, HasSubstr("ERROR: The records of Fixture Web Documents could have been changed by another user: " +
                                   installed.file("setup/web/web.inf") + ": the directory " +
                                   installed.file("setup/web") + " or one on its way can be changed by other users\n"));
    EXPECT_EQ(testsupport::readFile(roots + "/secret.txt"), "root's\n");
    EXPECT_EQ(installed.package().calls(), std::vector<std::string>());
}

// A file log just past its bound (a sparse file) is not read: its component stays with its records.
TEST(RecordsDirectory, AFileLogPastItsBoundIsNotRead) {
    InstalledRoot installed;
    ASSERT_EQ(installed.error(), "");
    std::string log = installed.file("setup/tools/tools.log");
    constexpr off_t kBound = 64 * 1024 * 1024;
    ASSERT_EQ(truncate(log.c_str(), kBound + 1), 0);

    testsupport::ChildResult run = installed.uninstall({"-s", "-force"});
    EXPECT_EQ(run.exitCode, 1) << run.out;
    EXPECT_THAT(run.out, HasSubstr("installed files of Fixture Tools could not be removed; its records are kept.\n"));
    EXPECT_TRUE(fs::exists(installed.file("tools/tool.txt")));
    EXPECT_TRUE(fs::exists(installed.file("setup/tools/tools.inf")));
    EXPECT_THAT(testsupport::readFile(installed.file("setup/setup.log")),
                HasSubstr("Cannot read the file log " + log + ": larger than 67108864 bytes; nothing removed"));
}

}  // namespace records_directory
