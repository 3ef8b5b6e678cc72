// The copies setup makes of web/conf/web.conf (saved and put back, or a dated copy) in web/conf
// given to the servers' user (nobody): whose they are, and how much disk they take.
#include <ctime>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include <sys/stat.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "installed_root.h"
#include "servers_user.h"
#include "support/child_process.h"
#include "support/file_text.h"

namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;
using testing::Not;
using uninstalltest::giveToNobody;
using uninstalltest::InstalledRoot;
using uninstalltest::kAsNobody;
using uninstalltest::saveWebConf;

const char kSecret[] = "admin-password = the site's secret\n";

/// The files in web/conf that pass the test.
std::vector<std::string> filesInWebConf(const InstalledRoot& installed, const std::function<bool(const fs::path&)>& test) {
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(installed.file("web/conf"))) {
        if (test(entry.path())) {
            files.push_back(entry.path());
        }
    }
    return files;
}

/// Whether the file has the name of a dated copy of web.conf (web.conf.<14 digits>).
bool isDatedCopy(const fs::path& file) {
    static const std::regex dated(R"(web\.conf\.[0-9]{14})");
    return std::regex_match(file.filename().string(), dated);
}

/// The names a dated copy gets from a minute ago to three minutes ahead, as one line of words.
std::string datedNamesAround(time_t now) {
    std::string names;
    for (time_t at = now - 60; at <= now + 180; ++at) {
        char stamp[32];
        struct tm utc;
        strftime(stamp, sizeof stamp, "%Y%m%d%H%M%S", gmtime_r(&at, &utc));
        names += std::string(" web.conf.") + stamp;
    }
    return names;
}

/// What nobody can read of the files in web/conf.
std::string readByNobody(const InstalledRoot& installed) {
    return testsupport::runAsNobody("cat \"$1\"/* 2>/dev/null; :", {installed.file("web/conf")}).out;
}

// The site's web.conf is root's, 0600, with a secret that nobody cannot read; setup saves it
// (RestoreFiles: web.conf.backup, put back after extraction; BackupFiles: a dated copy). Whatever
// nobody put at a copy's name, ahead of the save or after the extraction (a file, or a link to
// a file of root's), each copy is the file it copies, root's and 0600: nobody reads the secret
// neither while the post-install program runs nor after the run, and root's file stays as it was.
TEST(ServersUserCopies, EachCopyTakesTheOwnerOfItsSourceWhateverNobodyPutAtItsName) {
    const struct {
        const char* name;
        const char* key;
        std::string ahead;        ///< run by nobody in web/conf before setup, with root's file as $2
        std::string postInstall;  ///< run by nobody in web/conf from webcore's post-install program
    } cases[] = {
        {"nobody's empty web.conf.backup made ahead", "RestoreFiles", ": > web.conf.backup", ":"},
        {"nobody's link at web.conf.backup made ahead", "RestoreFiles", "ln -s \"$2\" web.conf.backup", ":"},
        {"nobody's own file renamed over web.conf after extraction", "RestoreFiles", ":",
         "echo mine > mine && mv mine web.conf"},
        {"nobody's files under the dated names", "BackupFiles", "touch" + datedNamesAround(time(nullptr)), ":"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        InstalledRoot installed;
        ASSERT_EQ(installed.error(), "");
        saveWebConf(installed, c.key, kSecret);
        ASSERT_EQ(chmod(installed.file("web/conf/web.conf").c_str(), 0600), 0);
        giveToNobody(installed, "web/conf");
        std::string roots = installed.beside("roots");
        ASSERT_TRUE(testsupport::writeFile(roots, "root's own\n"));
        testsupport::ChildResult ahead =
            testsupport::runAsNobody("cd \"$1\" && " + c.ahead, {installed.file("web/conf"), roots});
        ASSERT_EQ(ahead.exitCode, 0) << ahead.err;
        std::string seen = installed.beside("read-by-nobody");
        installed.package().runOnCache(
            "post-webcore", "cd web/conf && " + kAsNobody + "sh -c '" + c.postInstall + "' &&\n  " + kAsNobody +
                                "sh -c 'cat ./* 2>/dev/null; :' > '" + seen + "'\n");

        setupprogram::RunResult run = installed.startSetup()->finish();
        EXPECT_EQ(run.exitCode, 0) << run.out;
        EXPECT_THAT(run.out, HasSubstr("Installation is complete."));
        EXPECT_THAT(testsupport::readFile(seen), Not(HasSubstr(kSecret))) << "while the post-install program ran";
        EXPECT_THAT(readByNobody(installed), Not(HasSubstr(kSecret))) << "after the run";
        std::vector<std::string> copies =
            filesInWebConf(installed, [](const fs::path& file) { return testsupport::readFile(file) == kSecret; });
        ASSERT_EQ(copies.size(), 1u);
        struct stat status;
        ASSERT_EQ(lstat(copies[0].c_str(), &status), 0);
        EXPECT_EQ(status.st_uid, 0u) << copies[0];
        EXPECT_EQ(status.st_gid, 0u) << copies[0];
        EXPECT_EQ(status.st_mode & 07777, 0600u) << copies[0];
        EXPECT_EQ(isDatedCopy(copies[0]), std::string(c.key) == "BackupFiles") << copies[0];
        EXPECT_EQ(testsupport::readFile(roots), "root's own\n");
    }
}

// nobody makes web.conf a sparse file of 1 GiB (a few bytes of its own, then a hole): its
// dated copy, and its copy saved and put back, take about the blocks it takes, with the same
// bytes. A small file with no hole is still copied whole.
TEST(ServersUserCopies, ACopyOfASparseFileStaysSparse) {
    const std::string sparse = "printf \"nobody's own\\n\" > \"$1\" && truncate -s 1G \"$1\"";
    const std::string dense = "yes 'port 8080' | head -c 300000 > \"$1\"";
    const struct {
        const char* name;
        const char* key;
        std::string make;  ///< makes the file $1
    } cases[] = {
        {"a dated copy of a sparse file", "BackupFiles", sparse},
        {"a sparse file saved and put back", "RestoreFiles", sparse},
        {"a small file with no hole saved and put back", "RestoreFiles", dense},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        InstalledRoot installed;
        ASSERT_EQ(installed.error(), "");
        saveWebConf(installed, c.key, "");
        giveToNobody(installed, "web/conf");
        std::string source = installed.beside("source");
        ASSERT_EQ(testsupport::runCommand({"sh", "-c", c.make, "sh", source}).exitCode, 0);
        testsupport::ChildResult made =
            testsupport::runAsNobody("rm \"$1\" && " + c.make, {installed.file("web/conf/web.conf")});
        ASSERT_EQ(made.exitCode, 0) << made.err;

        setupprogram::RunResult run = installed.startSetup()->finish();
        EXPECT_EQ(run.exitCode, 0) << run.out;
        std::vector<std::string> dated = filesInWebConf(installed, isDatedCopy);
        std::string copy = std::string(c.key) == "BackupFiles" ? (dated.size() == 1 ? dated[0] : "")
                                                                : installed.file("web/conf/web.conf");
        struct stat original;
        struct stat copied;
        ASSERT_EQ(stat(source.c_str(), &original), 0);
        ASSERT_EQ(stat(copy.c_str(), &copied), 0) << copy;
        EXPECT_EQ(copied.st_size, original.st_size);
        // A few blocks of the file system's own bookkeeping at most.
        EXPECT_NEAR(copied.st_blocks, original.st_blocks, 64);
        EXPECT_EQ(testsupport::runCommand({"cmp", source, copy}).exitCode, 0);
    }
}

}  // namespace
