/*
 * Checks the install log against real files in a temporary directory, mostly by comparing the
 * whole file text, so one extra or missing byte fails a test. A fixed clock and a set time zone
 * turn each time stamp into known text. Lines go through the shared log behind setupLog and the
 * InstallLog instances, or straight to a named file through the append functions. The fixture does
 * not close a log that setupOpenLog leaves behind, while several tests expect their first open to
 * succeed, so these count on a process in which no log was opened before.
 */
#include "foundation/install_log.h"

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/child_process.h"
#include "support/file_text.h"
#include "support/temp_dir.h"

using testsupport::fileExists;
using testsupport::readFile;
using testsupport::TempDir;

namespace {

// 2009-02-13 23:31:30 UTC
time_t fixedClock() {
    return 1234567890;
}
// Two-digit year, month and day, then the time: the fixed clock read as UTC.
const char* const STAMP = "[09/02/13:23:31:30] - ";

class InstallLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Stamps are in local time, so without this the expected text would depend on the zone of
        // the machine.
        setenv("TZ", "UTC", 1);
        setLogClock(fixedClock);
    }
    std::string stamped(const std::string& rest) const { return STAMP + rest + "\n"; }

    TempDir dir;
    // Must stay below dir: members are initialised in the order of their declaration, and this one
    // calls dir.file.
    std::string logPath = dir.file("setup.log");
};

}  // namespace

TEST_F(InstallLogTest, LineFormatsByPrefix) {
    // An assertion rather than an expectation, because the lines below dereference _setupLog.
    ASSERT_EQ(setupOpenLog(logPath.c_str()), 1);
    EXPECT_EQ(setupLog(INFO, "Setup", "%d files", 3), 1);
    // A null level leaves out the level word, and a null source leaves out the bracketed name.
    EXPECT_EQ(_setupLog->logMessage(nullptr, "WebServer", "no level"), 1);
    EXPECT_EQ(_setupLog->logMessage(WARN, nullptr, "no source"), 1);
    // A null path sends the text to the open log. The text is not a format: "%s" and "%n" have no
    // arguments here and must come out as they are.
    EXPECT_EQ(setupLogMessage(nullptr, "100% done, %s %n untouched"), 1);
    // Text passed as an argument is not formatted a second time, so its own "%s" survives.
    EXPECT_EQ(setupLog(FATAL, "Setup", "%s", "50% of %s"), 1);

    // Opening the log writes an empty line first, hence the leading newline.
    EXPECT_EQ(readFile(logPath), "\n" + stamped("[Setup] Info 3 files") + stamped("[WebServer] no level") +
                                     stamped("Warning no source") + stamped("100% done, %s %n untouched") +
                                     stamped("[Setup] Fatal 50% of %s"));
}

TEST_F(InstallLogTest, TimeStampIsLocalTime) {
    // POSIX zones count westward, so "XYZ-2" lies two hours east of UTC: 23:31:30 on the 13th
    // becomes 01:31:30 on the 14th, which moves the date as well as the hour.
    setenv("TZ", "XYZ-2", 1);
    InstallLog log(logPath.c_str());
    log.logStart("Setup");
    EXPECT_EQ(readFile(logPath), "\n[09/02/14:01:31:30] - [Setup] Info Log starts Sat Feb 14 01:31:30 2009\n");
}

TEST_F(InstallLogTest, LevelTexts) {
    EXPECT_STREQ(FATAL, "Fatal");
    EXPECT_STREQ(SETUP_LOG_FATAL, "Fatal");
    EXPECT_STREQ(START, "Start");
    EXPECT_STREQ(SUCCESS, "Success");
    EXPECT_STREQ(WARN, "Warning");
    EXPECT_STREQ(INFO, "Info");
}

TEST_F(InstallLogTest, LongLinesAreWrittenWhole) {
    InstallLog log(logPath.c_str());
    // Long enough that a fixed line buffer of ordinary size would cut it.
    std::string message(100000, 'x');
    EXPECT_EQ(log.logMessage(INFO, "Setup", "%s", message.c_str()), 1);
    EXPECT_EQ(readFile(logPath), "\n" + stamped("[Setup] Info " + message));
}

TEST_F(InstallLogTest, LogFileIsPrivate) {
    // This mask alone would leave a file created with 0666 readable by all (0644), so the 0600
    // below has to come from the log itself.
    umask(022);
    InstallLog log(logPath.c_str());
    struct stat info;
    ASSERT_EQ(stat(logPath.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

// The link's target is writable for the test, so the refusal comes from the link and not from
// permissions. The target must not even receive the empty line that opening writes.
TEST_F(InstallLogTest, LogIsNeverOpenedThroughASymbolicLink) {
    std::string target = dir.file("target");
    ASSERT_TRUE(testsupport::writeFile(target, "secret\n"));
    ASSERT_EQ(symlink(target.c_str(), logPath.c_str()), 0);

    EXPECT_EQ(setupOpenLog(logPath.c_str()), 0);
    EXPECT_EQ(setupLog(INFO, "Setup", "line"), 0);
    EXPECT_EQ(readFile(target), "secret\n");
}

TEST_F(InstallLogTest, APlantedFifoOrAnotherUsersFileGetsNoLog) {
    std::string othersFile = dir.file("others.log");
    ASSERT_TRUE(testsupport::writeFile(othersFile, "theirs\n"));
    // Writable by everyone, so that only the owner can be the reason for refusing the file.
    ASSERT_EQ(chmod(othersFile.c_str(), 0666), 0);
    // Giving a file to another user needs privileges on Linux; without them the test stops here.
    ASSERT_EQ(chown(othersFile.c_str(), 65534, 65534), 0);
    std::string fifo = dir.file("fifo.log");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
    for (const std::string& planted : {fifo, othersFile}) {
        // The child keeps the failed log instance out of this process, and the alarm ends only the
        // child if opening the FIFO waits for a reader.
        testsupport::ChildResult run = testsupport::runInChild([&] {
            alarm(5);  // a log that blocks would hang the run
            int opened = setupOpenLog(planted.c_str());
            int written = setupLog(INFO, "Setup", "password of the run");
            // Packs both results into the exit code: 0 means neither opened nor written, 10 opened
            // only, 11 both.
            return opened * 10 + written;
        });
        EXPECT_EQ(run.exitCode, 0) << planted << " (signal " << run.signal << ")";
    }
    EXPECT_EQ(readFile(othersFile), "theirs\n");
}

TEST_F(InstallLogTest, PlainAppendersFollowNoLinkAndWaitForNoFifo) {
    std::string target = dir.file("target");
    ASSERT_TRUE(testsupport::writeFile(target, "secret\n"));
    std::string link = dir.file("link");
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    ASSERT_EQ(mkdir(dir.file("setup").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(dir.file("setup/web").c_str(), 0755), 0);
    // The product log of "web" without a log name is setup/web/web.log, so this link lies in the
    // way of the third call below, and the FIFO files.log in the way of the fourth.
    ASSERT_EQ(symlink(target.c_str(), dir.file("setup/web/web.log").c_str()), 0);
    ASSERT_EQ(mkfifo(dir.file("setup/web/files.log").c_str(), 0666), 0);
    std::string fifo = dir.file("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
    testsupport::ChildResult run = testsupport::runInChild([&] {
        alarm(5);
        // Each call returns 1 for a written line, so the sum is 0 only if all four refuse.
        return appendStampedLine(link.c_str(), "line") + appendStampedLine(fifo.c_str(), "line") +
               appendProductLog(dir.path().c_str(), "web", nullptr, "line") +
               appendProductLog(dir.path().c_str(), "web", "files", "line");
    });
    EXPECT_EQ(run.exitCode, 0) << "signal " << run.signal;
    EXPECT_EQ(readFile(target), "secret\n");
}

TEST_F(InstallLogTest, LineThatCannotBeWrittenIsNotReportedWritten) {
    ASSERT_EQ(setupOpenLog(logPath.c_str()), 1);
    // Writing to a descriptor of a deleted file still succeeds on POSIX systems, so the 0 below
    // shows that the log notices the missing path. It does not create the file anew either.
    ASSERT_EQ(unlink(logPath.c_str()), 0);
    EXPECT_EQ(setupLog(INFO, "Setup", "lost"), 0);
    EXPECT_FALSE(fileExists(logPath));

    // Someone puts a link where the log was: the line is not written through it.
    std::string target = dir.file("target");
    ASSERT_TRUE(testsupport::writeFile(target, "secret\n"));
    ASSERT_EQ(symlink(target.c_str(), logPath.c_str()), 0);
    EXPECT_EQ(setupLog(INFO, "Setup", "lost"), 0);
    EXPECT_EQ(readFile(target), "secret\n");
}

TEST_F(InstallLogTest, WithoutALogNothingIsWritten) {
    EXPECT_EQ(setupLog(INFO, "Setup", "dropped"), 0);
    EXPECT_EQ(setupLogMessage(nullptr, "dropped"), 0);

    // The parent directories do not exist, and opening the log does not create them.
    std::string missing = dir.file("no/such/dir/setup.log");
    EXPECT_EQ(setupOpenLog(missing.c_str()), 0);
    // The failed instance stays; a second call does not open another path.
    EXPECT_EQ(setupOpenLog(logPath.c_str()), 0);
    EXPECT_EQ(setupLog(INFO, "Setup", "dropped"), 0);
    EXPECT_FALSE(fileExists(logPath));
}

TEST_F(InstallLogTest, LaterInstancesShareTheFirstFile) {
    ASSERT_EQ(setupOpenLog(logPath.c_str()), 1);
    std::string otherPath = dir.file("other.log");
    {
        InstallLog other(otherPath.c_str());
        // Not being the opener does not stop an instance from writing: its lines go to the file
        // that is already open.
        EXPECT_EQ(other.isOpen(), 0);
        EXPECT_EQ(other.logMessage(INFO, "WebServer", "shared"), 1);
    }
    // Destroying an instance that did not open the log leaves logging on.
    EXPECT_EQ(setupLog(INFO, "Setup", "still logging"), 1);
    EXPECT_FALSE(fileExists(otherPath));
    // One leading newline only: the second instance adds no empty line of its own.
    EXPECT_EQ(readFile(logPath), "\n" + stamped("[WebServer] Info shared") + stamped("[Setup] Info still logging"));
}

TEST_F(InstallLogTest, DestroyingTheOpenerEndsLoggingForAll) {
    auto* opener = new InstallLog(logPath.c_str());
    // The result is 0 because another instance holds the log, yet setupLog works afterwards
    // through the shared file.
    EXPECT_EQ(setupOpenLog(dir.file("other.log").c_str()), 0);
    EXPECT_EQ(setupLog(INFO, "Setup", "written"), 1);
    delete opener;
    // The file belongs to the instance that opened it, and its destructor clears the shared
    // pointer, so the remaining instance drops lines instead of using a closed file.
    EXPECT_EQ(InstallLog::_logFile, nullptr);
    EXPECT_EQ(setupLog(INFO, "Setup", "dropped"), 0);
    EXPECT_EQ(readFile(logPath), "\n" + stamped("[Setup] Info written"));

    // A new instance may open a log again.
    InstallLog next(dir.file("next.log").c_str());
    EXPECT_EQ(next.isOpen(), 1);
    // The instance left by setupOpenLog opened nothing itself, but it writes again as soon as any
    // instance has a log open.
    EXPECT_EQ(setupLog(INFO, "Setup", "again"), 1);
}

TEST_F(InstallLogTest, StampedLineGoesToTheNamedFile) {
    std::string path = dir.file("stamped.log");
    // With a path the line goes to that file, without the open log and without a leading empty
    // line. The text is again taken literally.
    EXPECT_EQ(setupLogMessage(path.c_str(), "first %s"), 1);
    EXPECT_EQ(appendStampedLine(path.c_str(), "second"), 1);
    EXPECT_EQ(readFile(path), stamped("first %s") + stamped("second"));

    EXPECT_EQ(appendStampedLine(nullptr, "text"), 0);
    EXPECT_EQ(appendStampedLine(dir.file("no/dir/x.log").c_str(), "text"), 0);
}

TEST_F(InstallLogTest, ProductLogPaths) {
    // The directory setup/<product> has to exist beforehand; the "admin" call at the end fails for
    // lack of it.
    ASSERT_EQ(mkdir(dir.file("setup").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(dir.file("setup/web").c_str(), 0755), 0);
    const char* root = dir.path().c_str();

    // A null log name selects <product>.log, whereas a null root, product or text is refused with
    // 0. These lines carry no time stamp.
    EXPECT_EQ(appendProductLog(root, "web", nullptr, "one"), 1);
    EXPECT_EQ(appendProductLog(root, "web", nullptr, "two %d"), 1);
    EXPECT_EQ(appendProductLog(root, "web", "files", "/bin/x 1234"), 1);
    EXPECT_EQ(readFile(dir.file("setup/web/web.log")), "one\ntwo %d\n");
    EXPECT_EQ(readFile(dir.file("setup/web/files.log")), "/bin/x 1234\n");

    EXPECT_EQ(appendProductLog(nullptr, "web", nullptr, "x"), 0);
    EXPECT_EQ(appendProductLog(root, nullptr, nullptr, "x"), 0);
    EXPECT_EQ(appendProductLog(root, "web", nullptr, nullptr), 0);
    EXPECT_EQ(appendProductLog(root, "admin", nullptr, "x"), 0);
}
