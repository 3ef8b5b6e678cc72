/*
 * Runs shell commands in a chosen directory and checks the status that comes back, the directory
 * they ran in and the one the process is in afterwards. The tests change the working directory of
 * the whole process, so those that depend on it first enter a temporary directory of their own.
 * The last test adds the logging variant, whose messages are read back from a log file.
 */
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "foundation/install_log.h"
#include "foundation/path_names.h"
#include "foundation/run_in_directory.h"
#include "support/file_text.h"
#include "support/temp_dir.h"

namespace {

using testsupport::readFile;
using testsupport::TempDir;

std::string cwd() {
    VRString directory = currentDirectory();
    return directory.data() ? directory.data() : "";
}

}  // namespace

TEST(RunInDirectory, ReturnsTheRawWaitStatus) {
    // The exit code stands in the second byte of a wait status, so exit 7 gives 1792, while death
    // by a signal leaves the signal number in the low bits.
    EXPECT_EQ(runInDirectory("exit 7", nullptr), 7 << 8);
    EXPECT_EQ(runInDirectory("exit 0", nullptr), 0);
    EXPECT_EQ(runInDirectory("kill -TERM $$", nullptr), SIGTERM);
}

TEST(RunInDirectory, RunsInTheDirectoryAndComesBack) {
    TempDir start, work;
    ASSERT_EQ(chdir(start.path().c_str()), 0);

    EXPECT_EQ(runInDirectory("pwd > here", work.path().c_str()), 0);
    EXPECT_EQ(readFile(work.file("here")), work.path() + "\n");
    EXPECT_EQ(cwd(), start.path());

    // With no directory given the command runs where the process already is.
    EXPECT_EQ(runInDirectory("pwd > here; exit 3", nullptr), 3 << 8);
    EXPECT_EQ(readFile(start.file("here")), start.path() + "\n");
}

TEST(RunInDirectory, DirectoryThatCannotBeEnteredRunsNothing) {
    TempDir start;
    ASSERT_EQ(chdir(start.path().c_str()), 0);
    std::string command = "touch " + start.file("ran");

    // The -1 cannot be taken for the command's own exit code, which would come back shifted by 8
    // bits.
    EXPECT_EQ(runInDirectory(command.c_str(), start.file("missing").c_str()), -1);
    EXPECT_FALSE(testsupport::fileExists(start.file("ran")));
    EXPECT_EQ(cwd(), start.path());
    EXPECT_EQ(runInDirectory(nullptr, start.path().c_str()), -1);
}

TEST(RunInDirectory, WorkingDirectoryIsRestoredEvenWhenItsNameIsGone) {
    TempDir base;
    std::string start = base.file("start");
    ASSERT_EQ(mkdir(start.c_str(), 0755), 0);
    ASSERT_EQ(chdir(start.c_str()), 0);
    // The old path no longer exists, so going back by a remembered name would fail. The directory
    // itself is still there under its new name.
    ASSERT_EQ(rename(start.c_str(), base.file("renamed").c_str()), 0);

    EXPECT_EQ(runInDirectory("true", base.path().c_str()), 0);
    EXPECT_EQ(cwd(), base.file("renamed"));
}

TEST(SetupExecProgram, LogsMissingAndInvalidPrograms) {
    TempDir dir;
    std::string log = dir.file("setup.log");
    ASSERT_EQ(setupOpenLog(log.c_str()), 1);
    std::string program = dir.file("post.sh");
    testsupport::writeFile(program, "#!/bin/sh\nexit 5\n");
    chmod(program.c_str(), 0755);

    EXPECT_EQ(setupExecProgram(nullptr, nullptr), 0);
    // The text is logged as an invalid program but still runs as a command, hence the status of
    // exit 3.
    EXPECT_EQ(setupExecProgram("exit 3", dir.path().c_str()), 3 << 8);
    EXPECT_EQ(setupExecProgram(program.c_str(), dir.path().c_str()), 5 << 8);

    std::string text = readFile(log);
    EXPECT_NE(text.find("] - [setup] info setupExecProgram called with no program\n"), std::string::npos) << text;
    EXPECT_NE(text.find("] - [setup] info setupExecProgram called with invalid program exit 3\n"), std::string::npos)
        << text;
    // A program that exists is run without a message, so its path must not appear in the log.
    EXPECT_EQ(text.find(program), std::string::npos) << text;
}
