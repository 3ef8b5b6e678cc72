/*
 * Tests the two ways in which existing files are saved before an installation overwrites them.
 * BackupFiles makes copies named with a UTC time and records them in the installation log, while
 * RestoreFiles makes an unrecorded ".backup" copy that restoreFiles later moves back into place.
 * Tests prepare files below the root, call backupFiles with the name of the list, and compare
 * contents, directory listings and log text. Links and FIFOs get tests of their own, since reading
 * through them would copy the wrong thing or block.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/install_log.h"
#include "support/child_process.h"

#include "foundation/utc_timestamp.h"
#include "installed_files_fixture.h"

using installed::text;
using testsupport::fileExists;
using testsupport::readFile;

namespace {

// Keeps the first 14 characters of the stamp. Digits of fixed width sort as text in time order, so
// tests can compare stamps as strings.
std::string utcDigits() {
    char stamp[32];
    utcTimestamp(stamp, sizeof stamp);
    return std::string(stamp, 14);
}

/// Names in the directory that start with prefix.
std::vector<std::string> namesStartingWith(const std::string& directory, const std::string& prefix) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        std::string name = entry.path().filename();
        // rfind with position 0 can match only at the start, so this is a prefix test that does
        // not scan the whole name.
        if (name.rfind(prefix, 0) == 0) {
            names.push_back(name);
        }
    }
    return names;
}

}  // namespace

TEST(FileBackup, BackupFilesGetTheUtcTimeInFourteenDigitsAndAreRecorded) {
    installed::Setup setup;
    testsupport::writeFile(setup.inRoot("server.conf"), "old settings\n");
    std::filesystem::create_directories(setup.inRoot("my conf"));
    testsupport::writeFile(setup.inRoot("my conf/a.conf"), "with a blank\n");
    const std::string absolute = setup.path("outside.conf");
    testsupport::writeFile(absolute, "absolute item\n");
    auto comp = setup.component({{"BackupFiles", ("server.conf, missing.conf, " + absolute).c_str()}});
    // Added as a separate item, apart from the comma-separated text, to bring a path with a blank
    // into the list. It also becomes the last item, which decides its place in the log.
    comp->info()->addListItem("BackupFiles", "my conf/a.conf");

    // The stamp's exact second is unknown, so the time is taken before and after the call and the
    // copy's digits must lie between the two, ends included.
    const std::string before = utcDigits();
    comp->backupFiles("BackupFiles", setup.root().c_str(), setup.root().c_str());
    const std::string after = utcDigits();

    std::vector<std::string> logLines;
    for (const auto& [directory, name, content] :
         {std::tuple<std::string, std::string, std::string>{setup.root(), "server.conf.", "old settings\n"},
          {setup.root() + "/my conf", "a.conf.", "with a blank\n"},
          {std::filesystem::path(absolute).parent_path().string(), "outside.conf.", "absolute item\n"}}) {
        // The prefix ends in a dot, so the original "server.conf" is not counted and everything
        // after the prefix is the stamp.
        std::vector<std::string> copies = namesStartingWith(directory, name);
        ASSERT_EQ(copies.size(), 1u) << name;
        std::string digits = copies[0].substr(name.size());
        EXPECT_THAT(digits, testing::MatchesRegex("[0-9]{14}")) << copies[0];
        EXPECT_GE(digits, before);
        EXPECT_LE(digits, after);
        EXPECT_EQ(readFile(directory + "/" + copies[0]), content);
        logLines.push_back(directory + "/" + copies[0]);
    }
    EXPECT_FALSE(fileExists(setup.inRoot("missing.conf")));
    std::string encoded = logLines[1];
    // A path with a blank is logged with a leading "%" and the blank as %20, so "my conf" becomes
    // "my%20conf".
    encoded = "%" + encoded.replace(encoded.find("my conf"), 7, "my%20conf");
    // The log follows the order of the list items, not of the loop above: server.conf, the
    // absolute path, then the item added last. The missing file leaves no line.
    EXPECT_EQ(setup.log(), logLines[0] + "\n" + logLines[2] + "\n" + encoded + "\n");
}

TEST(FileBackup, RestoreFilesAreSavedAsBackupAndPutBackAfterwards) {
    installed::Setup setup;
    testsupport::writeFile(setup.inRoot("keep.conf"), "the user's settings\n");
    auto comp = setup.component({{"RestoreFiles", "keep.conf, never-there.conf"}});

    comp->backupFiles("RestoreFiles", setup.root().c_str(), setup.root().c_str());
    EXPECT_EQ(readFile(setup.inRoot("keep.conf.backup")), "the user's settings\n");
    // This kind of copy is temporary and must not be logged, so no log file appears at all.
    EXPECT_FALSE(fileExists(setup.logPath()));

    testsupport::writeFile(setup.inRoot("keep.conf"), "shipped defaults\n");
    // Putting the file back consumes the ".backup" copy, and the item that never existed is passed
    // over without creating anything.
    comp->restoreFiles(setup.root().c_str());
    EXPECT_EQ(readFile(setup.inRoot("keep.conf")), "the user's settings\n");
    EXPECT_FALSE(fileExists(setup.inRoot("keep.conf.backup")));
    EXPECT_FALSE(fileExists(setup.inRoot("never-there.conf")));
}

TEST(FileBackup, InstallSavesBothListsBeforeExtractingAndKeepsTheDatedCopyInTheLog) {
    installed::Setup setup;
    testsupport::writeFile(setup.inRoot("server.conf"), "edited by the user\n");
    setup.writeFile("server.conf", "shipped\n");
    setup.zip("a.zip", {"server.conf"});
    auto comp = setup.component({{"Archive", "a.zip"}, {"BackupFiles", "server.conf"}, {"RestoreFiles", "server.conf"}});

    ASSERT_EQ(text(setup.install(*comp)), "");
    EXPECT_EQ(readFile(setup.inRoot("server.conf")), "shipped\n");
    EXPECT_EQ(readFile(setup.inRoot("server.conf.backup")), "edited by the user\n");
    // The same file is in both lists and so has two copies. The "2" that begins the year selects
    // the dated one and leaves out "server.conf.backup".
    std::vector<std::string> dated = namesStartingWith(setup.root(), "server.conf.2");
    ASSERT_EQ(dated.size(), 1u);
    EXPECT_EQ(readFile(setup.inRoot(dated[0])), "edited by the user\n");
    // The copy's line has an empty value.
    EXPECT_EQ(setup.log(), setup.inRoot(dated[0]) + "   \n" + setup.inRoot("server.conf") + "   " +
                               installed::crcOf("shipped\n") + "\n");

    // install leaves the shipped file in place; the user's version returns only with this separate
    // call.
    comp->restoreFiles(setup.root().c_str());
    EXPECT_EQ(readFile(setup.inRoot("server.conf")), "edited by the user\n");
}

TEST(FileBackup, ALinkIsSavedAsALinkAndAFifoIsSkippedWithALogLine) {
    installed::Setup setup;
    testsupport::writeFile(setup.path("shadow"), "root's secret\n");
    std::filesystem::create_symlink(setup.path("shadow"), setup.inRoot("linked.conf"));
    ASSERT_EQ(mkfifo(setup.inRoot("pipe.conf").c_str(), 0666), 0);
    auto comp = setup.component({{"BackupFiles", "linked.conf, pipe.conf"}, {"RestoreFiles", "pipe.conf"}});

    // The FIFO has no writer, so opening it for reading would block. In a child, the alarm's
    // signal ends such a hang and the exit code check reports it.
    testsupport::ChildResult run = testsupport::runInChild([&] {
        alarm(5);  // a FIFO that is waited for hangs the install
        setupOpenLog(setup.path("setup.log").c_str());
        comp->backupFiles("BackupFiles", setup.root().c_str(), setup.root().c_str());
        comp->backupFiles("RestoreFiles", setup.root().c_str(), setup.root().c_str());
        return 0;
    });
    ASSERT_EQ(run.exitCode, 0) << "signal " << run.signal;

    std::vector<std::string> copies = namesStartingWith(setup.root(), "linked.conf.");
    ASSERT_EQ(copies.size(), 1u);
    std::string copy = setup.inRoot(copies[0]);
    struct stat status;
    // lstat looks at the link itself, where stat would follow it. The copy must be a link to the
    // same target, so the target's content is not duplicated into the root.
    ASSERT_EQ(lstat(copy.c_str(), &status), 0);
    EXPECT_TRUE(S_ISLNK(status.st_mode));
    EXPECT_EQ(std::filesystem::read_symlink(copy), setup.path("shadow"));
    EXPECT_EQ(setup.log(), copy + "\n");
    // The prefix covers both a dated copy and a ".backup" one, so this holds for the two
    // backupFiles calls at once.
    EXPECT_EQ(namesStartingWith(setup.root(), "pipe.conf."), std::vector<std::string>{});
    std::string logText = readFile(setup.path("setup.log"));
    EXPECT_NE(logText.find(setup.inRoot("pipe.conf") + " is neither a regular file nor a link: not copied"),
              std::string::npos)
        << logText;
}

TEST(FileBackup, ALinkSavedForRestoreComesBackAsALink) {
    installed::Setup setup;
    // The relative target does not exist, so saving has to work on the link itself and keep its
    // text; following it would find nothing.
    std::filesystem::create_symlink("conf.d/site.conf", setup.inRoot("site.conf"));
    auto comp = setup.component({{"RestoreFiles", "site.conf"}});
    comp->backupFiles("RestoreFiles", setup.root().c_str(), setup.root().c_str());
    // The link goes first, because writing to the name would otherwise follow it into the absent
    // conf.d directory.
    std::filesystem::remove(setup.inRoot("site.conf"));
    testsupport::writeFile(setup.inRoot("site.conf"), "shipped\n");
    comp->restoreFiles(setup.root().c_str());
    EXPECT_EQ(std::filesystem::read_symlink(setup.inRoot("site.conf")), "conf.d/site.conf");
    // is_symlink examines the name without following it, so it would also notice a leftover link
    // whose target is absent.
    EXPECT_FALSE(std::filesystem::is_symlink(setup.inRoot("site.conf.backup")));
    EXPECT_FALSE(fileExists(setup.inRoot("site.conf.backup")));
}
