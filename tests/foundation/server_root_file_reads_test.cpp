// Every reader of a server root's files takes a regular file only, reached without another
// user's link, to a bound, and waits on nothing.
#include <functional>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "foundation/conf_values.h"
#include "foundation/config_lines.h"
#include "foundation/connection_files.h"
#include "foundation/inf_section.h"
#include "foundation/install_info.h"
#include "foundation/library_memory.h"
#include "foundation/server_root_info.h"
#include "returned_text.h"
#include "support/child_process.h"
#include "support/file_text.h"
#include "support/temp_dir.h"

namespace server_root_file_reads {

using foundationtest::taken;
using testsupport::TempDir;

// Holds the KelvoraUser and ConfigURL keys that the lookups below ask for, with values that differ
// from the "(null)" the test expects.
constexpr char kSettings[] = "KelvoraUser root\nConfigURL ldap://elsewhere:389/o=VelmoraRoot\n";

// One function under test with the file it reads. Its lambda turns the function's own sign of
// having found nothing, be it a null pointer, an empty string or a result code, into "(null)", so
// one comparison serves all rows.
struct Reader {
    const char* name;
    const char* file;  ///< below the server root
    size_t bound;
    /// What the reader took from the server root ("(null)": nothing).
    std::function<std::string(const std::string& root)> read;
};

const Reader kReaders[] = {
    {"readConfValue", "shared/config/ldap.conf", 1024 * 1024,
     [](const std::string& root) {
         return taken(readConfValue("ConfigURL", " ", (root + "/shared/config/ldap.conf").c_str()));
     }},
    {"readConfigDirectoryInfo", "shared/config/ldap.conf", 1024 * 1024,
     [](const std::string& root) {
         // Stays null when no URL is delivered. Otherwise taken() copies the string and frees it.
         char* url = nullptr;
         readConfigDirectoryInfo(root.c_str(), &url, nullptr, nullptr);
         return taken(url);
     }},
    {"replaceConfigLines", "shared/config/ldap.conf", 1024 * 1024,
     [](const std::string& root) {
         const char* prefixes[] = {"admnm", nullptr};
         const char* lines[] = {"admnm  cn=root", nullptr};
         int result = replaceConfigLines(prefixes, lines, (root + "/shared/config/ldap.conf").c_str());
         // Any other code becomes a text such as "result 0" and fails the comparison, so the
         // refusal has to be reported as exactly this code.
         return result == REPLACE_LINES_UNREADABLE ? std::string("(null)") : "result " + std::to_string(result);
     }},
    {"serverUser", "shared/config/kvusers.conf", 1024 * 1024,
     [](const std::string& root) {
         VRString user = serverUser(root.c_str());
         return std::string(user.data() && *user.data() ? user.data() : "(null)");
     }},
    {"InstallInfo", "setup/setup.inf", INF_FILE_LIMIT,
     [](const std::string& root) {
         InstallInfo record((root + "/setup/setup.inf").c_str());
         const char* user = record.getValue("KelvoraUser");
         // The value is copied into a string before record is destroyed at the end of the lambda.
         return std::string(user ? user : "(null)");
     }},
};

/// Puts at the reader's file what the case is about; the settings lie in root's file "real".
struct Case {
    const char* name;
    // Runs once the directories below the root exist. A failed ASSERT inside it leaves only this
    // function, but the test is marked as failed all the same.
    void (*plant)(const TempDir& root, const Reader& reader);
};

const Case kCases[] = {
    {"a FIFO",
     [](const TempDir& root, const Reader& reader) { ASSERT_EQ(mkfifo(root.file(reader.file).c_str(), 0644), 0); }},
    {"nobody's link to root's file",
     [](const TempDir& root, const Reader& reader) {
         std::string directory = root.file(reader.file).substr(0, root.file(reader.file).rfind('/'));
         // Nobody has to own the directory to create a link in it. The link then belongs to nobody
         // while its target, "real", is root's and would give valid settings if it were followed.
         ASSERT_EQ(chown(directory.c_str(), 65534, 65534), 0);
         testsupport::ChildResult linked =
             testsupport::runAsNobody("ln -s \"$1\" \"$2\"", {root.file("real"), root.file(reader.file)});
         ASSERT_EQ(linked.exitCode, 0) << linked.err;
     }},
    {"a file past the bound",
     [](const TempDir& root, const Reader& reader) {
         testsupport::writeFile(root.file(reader.file), kSettings);
         // Extends the file with zero bytes to one past the bound, for example to 1048577 bytes
         // for 1024 * 1024. The settings still stand at the start, so a reader that merely stopped
         // at the bound could find them.
         ASSERT_EQ(truncate(root.file(reader.file).c_str(), static_cast<off_t>(reader.bound) + 1), 0);
     }},
};

TEST(ServerRootFileReads, TakeNothingButARegularFileWithinItsBoundReachedWithoutAnotherUsersLink) {
    alarm(60);  // a read that waits ends the test instead of hanging it
    for (const Reader& reader : kReaders) {
        for (const Case& c : kCases) {
            SCOPED_TRACE(std::string(reader.name) + ", " + c.name);
            TempDir root;
            // Lets nobody pass through the root directory, which the link case needs to reach the
            // reader's directory.
            ASSERT_EQ(chmod(root.path().c_str(), 0755), 0);
            testsupport::writeFile(root.file("real"), kSettings);
            ASSERT_EQ(mkdir(root.file("shared").c_str(), 0755), 0);
            ASSERT_EQ(mkdir(root.file("shared/config").c_str(), 0755), 0);
            ASSERT_EQ(mkdir(root.file("setup").c_str(), 0755), 0);
            c.plant(root, reader);
            EXPECT_EQ(reader.read(root.path()), "(null)");
        }
    }
    // Cancels the timer, which would otherwise end the process during a later test.
    alarm(0);
}

}  // namespace server_root_file_reads
