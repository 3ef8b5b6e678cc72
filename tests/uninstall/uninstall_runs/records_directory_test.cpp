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

/// nobody, in setup/web ($1 is the setup directory), gives webcore the directory $2 as its Destination
/// and lists $2/secret.txt in its file log: by replacing the files (in a directory of its own) or by
/// writing them (its own files).
const char kReplaceRecords[] =
    "cd \"$1/web\" && sed 's|^\\[webcore\\]$|&\\nDestination=   '\"$2\"'|' web.inf > web.inf.new && "
    "mv -f web.inf.new web.inf && { cat webcore.log; echo \"$2/secret.txt\"; } > webcore.log.new && "
    "mv -f webcore.log.new webcore.log";
const char kWriteRecords[] =
    "cd \"$1/web\" && record=$(sed 's|^\\[webcore\\]$|&\\nDestination=   '\"$2\"'|' web.inf) && "
    "printf '%s\\n' \"$record\" > web.inf && echo \"$2/secret.txt\" >> webcore.log";
/// nobody copies web's record from the setup directory $1 into its logs/ beside it, without the
/// kept files and with root's site/data.db as webcore's post-uninstall program.
const char kCopyWebRecord[] =
    "sed -e '/^KeepFiles/d' -e 's|^\\(PostUnInstall *= *\\).*postun-webcore.sh$|\\1site/data.db|' "
    "\"$1/web/web.inf\" > \"$1/../logs/web.inf\"";
/// Points web's description in the list of the setup directory $1 at the copy in logs/.
const char kPointListAtCopy[] =
    "list=$(sed 's|^\\(ComponentInfoFile *= *\\)web/web.inf$|\\1../logs/web.inf|' \"$1/setup.inf\") && "
    "printf '%s\\n' \"$list\" > \"$1/setup.inf\"";

/// Makes root's directory "roots" beside the root holding root's "secret.txt", gives nobody the
/// entries below the root and has nobody change the records with the command, given the setup
/// directory and that directory; the directory's path.
std::string changeRecordsAsNobody(const InstalledRoot& installed, const std::vector<std::string>& given,
                                  const std::string& command) {
    std::string roots = installed.beside("roots");
    fs::create_directories(roots);
    testsupport::writeFile(roots + "/secret.txt", "root's\n");
    EXPECT_EQ(chmod(fs::path(installed.root()).parent_path().c_str(), 0711), 0);
    for (const std::string& entry : given) {
        EXPECT_EQ(chown(installed.file(entry).c_str(), kNobody, kNogroup), 0);
    }
    testsupport::ChildResult changed = testsupport::runAsNobody(command, {installed.file("setup"), roots});
    EXPECT_EQ(changed.exitCode, 0) << changed.err;
    return roots;
}

/// Expects webcore's record to name the directory as its Destination.
void expectDestination(const InstalledRoot& installed, const std::string& directory) {
    EXPECT_THAT(testsupport::readFile(installed.file("setup/web/web.inf")),
                HasSubstr("Destination=   " + directory));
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
        expectDestination(installed, roots);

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
    expectDestination(installed, roots);

    setupprogram::RunResult run = installed.startSetup()->finish();
    EXPECT_EQ(run.exitCode, 1) << run.out;
    EXPECT_THAT(run.out, HasSubstr("ERROR: The records of Fixture Web Documents could have been changed by another user: " +
                                   installed.file("setup/web/web.inf") + ": the directory " +
                                   installed.file("setup/web") + " or one on its way can be changed by other users\n"));
    EXPECT_EQ(testsupport::readFile(roots + "/secret.txt"), "root's\n");
    EXPECT_EQ(installed.package().calls(), std::vector<std::string>());
}

// A list of installed components that nobody could have changed, or one that names nobody's copy
// of web's record (without its kept files, root's site/data.db as webcore's post-uninstall program):
// uninstall runs no program, removes nothing and ends 1 naming the file; a reinstall ends 1 too.
TEST(RecordsDirectory, AListAnotherUserCouldChangeIsRefused) {
    const struct {
        const char* name;
        uid_t owner;
        mode_t mode;
        bool nobodyPoints;  ///< nobody points the list at its copy, else root does
        const char* reason;
        bool reinstall;
    } cases[] = {
        {"root's list of group nogroup, mode 0664", 0, 0664, true,
         "@/setup/setup.inf: other users can write it (owner 0, mode 0664)", true},
        {"nobody's list", kNobody, 0644, true, "@/setup/setup.inf: other users can write it (owner 65534, mode 0644)",
         false},
        {"root's list naming nobody's copy", 0, 0644, false,
         "@/setup/setup.inf: the record name ../logs/web.inf leads out of @/setup", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        InstalledRoot installed;
        ASSERT_EQ(installed.error(), "");
        std::string list = installed.file("setup/setup.inf");
        ASSERT_EQ(chown(list.c_str(), c.owner, kNogroup), 0);
        ASSERT_EQ(chmod(list.c_str(), c.mode), 0);
        std::string pointing = c.nobodyPoints ? std::string(" && ") + kPointListAtCopy : "";
        changeRecordsAsNobody(installed, {"logs"}, kCopyWebRecord + pointing);
        if (!c.nobodyPoints) {
            testsupport::ChildResult pointed =
                testsupport::runCommand({"sh", "-c", kPointListAtCopy, "sh", installed.file("setup")});
            ASSERT_EQ(pointed.exitCode, 0) << pointed.err;
        }
        ASSERT_THAT(testsupport::readFile(list), HasSubstr("../logs/web.inf"));
        ASSERT_THAT(testsupport::readFile(installed.file("logs/web.inf")), HasSubstr("site/data.db"));
        fs::create_directories(installed.file("site"));
        testsupport::writeFile(installed.file("site/data.db"), "root's\n");
        ASSERT_EQ(chmod(installed.file("site/data.db").c_str(), 0600), 0);
        std::vector<std::string> before = installed.entries();
        std::string reason = c.reason;
        for (size_t at = reason.find('@'); at != std::string::npos; at = reason.find('@')) {
            reason.replace(at, 1, installed.root());
        }

        if (c.reinstall) {
            setupprogram::RunResult again = installed.startSetup()->finish();
            EXPECT_EQ(again.exitCode, 1) << again.out;
            EXPECT_THAT(again.out,
                        HasSubstr("ERROR: The list of installed components could have been changed by another user: " +
                                  reason + "\n"));
        }
        testsupport::ChildResult run = installed.uninstall({"-s", "-force"});
        EXPECT_EQ(run.exitCode, 1) << run.out;
        EXPECT_THAT(run.out, HasSubstr("ERROR: The list of installed components could have been changed by another "
                                       "user, so nothing is removed: " + reason + "\n"));
        EXPECT_EQ(installed.package().calls(), std::vector<std::string>());
        EXPECT_EQ(installed.entries(), before);
        EXPECT_TRUE(fs::exists(installed.file("web/docs/keep.html")));
        EXPECT_EQ(testsupport::readFile(installed.file("site/data.db")), "root's\n");
    }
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
