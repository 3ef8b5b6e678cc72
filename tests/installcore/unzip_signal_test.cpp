/*
 * Sends signals to a running extraction and checks which handler gets them and when. The begin
 * hook raises the signal held in a global, so it arrives just as a member is started. The first
 * test stays in the test process because it compares the signal actions before and after; the
 * others end in an exit, so they run in children whose exit code tells which handler ran.
 */
#include "installcore/unzip_signal_hooks.h"
#include "unzip_test_support.h"

#include "support/file_text.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

using testsupport::TempDir;

namespace {

volatile sig_atomic_t installerHandlerCalls = 0;
volatile sig_atomic_t earlierHandlerCalls = 0;
// A global because fileBegin is a plain function pointer and cannot capture the number;
// hooksRaising sets it before each extraction.
int signalToRaise = 0;

void installerHandler(int) { installerHandlerCalls = installerHandlerCalls + 1; }
void earlierHandler(int) { earlierHandlerCalls = earlierHandlerCalls + 1; }
void exitingInstallerHandler(int) { _exit(2); }

int raiseDuringExtraction(const char*, void*, unsigned long, long) {
    raise(signalToRaise);
    // Zero lets the member be extracted, so the signal is pending while there is still a file to
    // write.
    return 0;
}

std::string makeArchive(const TempDir& dir) {
    EXPECT_TRUE(testsupport::writeFile(dir.file("f.txt"), "data"));
    unziptest::runZip(dir.path(), {"a.zip", "f.txt"});
    return dir.file("a.zip");
}

UnzipHooks hooksRaising(int signalNumber, void (*handler)(int)) {
    signalToRaise = signalNumber;
    UnzipHooks hooks = {};
    hooks.structLength = sizeof hooks;
    hooks.fileBegin = raiseDuringExtraction;
    hooks.signalHook = handler;
    return hooks;
}

}  // namespace

TEST(UnzipSignals, ASignalDuringExtractionReachesTheInstallersHandlerAndThePreviousActionsComeBack) {
    TempDir dir;
    std::string archive = makeArchive(dir);
    struct sigaction previous = {};
    previous.sa_handler = earlierHandler;
    sigaction(SIGINT, &previous, nullptr);
    signal(SIGTERM, SIG_IGN);
    struct sigaction segvBefore = {};
    sigaction(SIGSEGV, nullptr, &segvBefore);

    UnzipHooks hooks = hooksRaising(SIGINT, installerHandler);
    EXPECT_EQ(unziptest::extract(archive, dir.file("t"), &hooks), 0);
    // The archive has one member, so the begin hook raises the signal once. This handler returns
    // instead of exiting, which is why extract can still finish with 0.
    EXPECT_EQ(installerHandlerCalls, 1);
    EXPECT_EQ(earlierHandlerCalls, 0);

    struct sigaction now = {};
    sigaction(SIGINT, nullptr, &now);
    EXPECT_EQ(now.sa_handler, earlierHandler);
    sigaction(SIGTERM, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_IGN);
    sigaction(SIGSEGV, nullptr, &now);
    EXPECT_EQ(now.sa_handler, segvBefore.sa_handler);
    raise(SIGINT);  // a later Control-C still reaches the installer's own handler
    EXPECT_EQ(earlierHandlerCalls, 1);
}

TEST(UnzipSignals, AnInterruptEndsTheExtractionOnceTheMemberBeingWrittenIsInPlace) {
    TempDir dir;
    EXPECT_TRUE(testsupport::writeFile(dir.file("f.txt"), "data"));
    EXPECT_TRUE(testsupport::writeFile(dir.file("g.txt"), "more"));
    unziptest::runZip(dir.path(), {"a.zip", "f.txt", "g.txt"});
    for (int signalNumber : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        // The signal number in the name gives each round a fresh directory, so an f.txt from an
        // earlier round cannot satisfy the checks.
        std::string target = dir.file("t" + std::to_string(signalNumber));
        testsupport::ChildResult run = testsupport::runInChild([&] {
            UnzipHooks hooks = hooksRaising(signalNumber, exitingInstallerHandler);
            // dprintf writes straight to the descriptor; buffered stdio output would be lost when
            // the handler calls _exit.
            hooks.fileEnd = [](const char* path, void*, unsigned long, int) { dprintf(STDOUT_FILENO, "end %s\n", path); };
            return unziptest::extract(dir.file("a.zip"), target, &hooks);
        });
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(testsupport::readFile(target + "/f.txt"), "data");
        // The signal is raised before f.txt is written, yet its end line appears: the handler's
        // exit waits for that member, and g.txt is not started.
        EXPECT_EQ(run.out, "end " + target + "/f.txt\n");
        EXPECT_FALSE(testsupport::fileExists(target + "/g.txt"));
    }
}

TEST(UnzipSignals, WithoutAHookTheExtractorsOwnHandlerEndsWithItsExitCode) {
    TempDir dir;
    std::string archive = makeArchive(dir);
    const std::pair<int, int> cases[] = {{SIGINT, 80}, {SIGTERM, 80}, {SIGHUP, 80}, {SIGQUIT, 80},
                                          {SIGBUS, 3},   {SIGSEGV, 3}};
    for (auto [signalNumber, exitCode] : cases) {
        testsupport::ChildResult run = testsupport::runInChild([&] {
            UnzipHooks hooks = hooksRaising(signalNumber, nullptr);
            return unziptest::extract(archive, dir.file("t"), &hooks);
        });
        EXPECT_EQ(run.exitCode, exitCode) << "signal " << signalNumber;
    }
}

TEST(UnzipSignals, TheTemporaryFileBeingWrittenIsRemovedBeforeTheHandlerRuns) {
    TempDir dir;
    testsupport::ChildResult run = testsupport::runInChild([&] {
        int dirFd = open(dir.path().c_str(), O_PATH | O_DIRECTORY);
        testsupport::writeFile(dir.file(".unzip-partial"), "half a member");
        SignalHookScope scope(nullptr);
        setPendingTemporary(dirFd, ".unzip-partial");
        raise(SIGTERM);
        // Reached only if the signal did not end the process, in which case the exit code would be
        // 0 instead of 80.
        return 0;
    });
    EXPECT_EQ(run.exitCode, 80);
    EXPECT_FALSE(testsupport::fileExists(dir.file(".unzip-partial")));
}
