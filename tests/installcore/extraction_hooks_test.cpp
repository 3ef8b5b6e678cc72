/*
 * Covers what happens when a signal arrives while archives are being extracted, and what the
 * extractor's exit codes say to the user. Handlers end the process, so those cases run in a child
 * whose exit code and output tell which handler ran. A second thread raises SIGINT at a moment
 * that it detects by polling, either the change of the signal action or the first extracted file.
 * Later tests check that the log matches the files on disk and that earlier signal actions come
 * back.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <set>
#include <thread>
#include <unistd.h>

#include "installcore/extraction_hooks.h"
#include "installcore/extraction_messages.h"
#include "installed_files_fixture.h"
#include "support/child_process.h"

using installed::text;

namespace {

// Called from signal handlers, so it uses write, which is async-signal-safe, where stdio is not.
// It also leaves nothing in a buffer that _exit would drop.
void say(const char* line) {
    ssize_t ignored = write(STDOUT_FILENO, line, strlen(line));
    (void)ignored;
}

void endScreen() { say("screen ended\n"); }

void installerInterrupt(int signalNumber) {
    say(signalNumber == SIGINT ? "installer handler SIGINT\n" : "installer handler other\n");
    // Ends all threads at once without running exit handlers. The code 2 differs from the default
    // handler's 80 and from the 1 that means no interrupt happened.
    _exit(2);
}

// Changed inside a handler and read outside it, hence volatile sig_atomic_t.
volatile sig_atomic_t previousHandlerCalls = 0;
void previousHandler(int) { previousHandlerCalls = previousHandlerCalls + 1; }

/// Control-C as the installer meets it: sent to the whole process by a thread
/// that blocks it, as the extractor's workers do, so the main thread takes it.
/// The process ends on it; the calling thread waits for that.
[[noreturn]] void pressControlC() {
    // The block applies to this thread alone, while kill addresses the whole process, so the
    // kernel has to pick a thread that does not block SIGINT.
    sigset_t interrupt;
    sigemptyset(&interrupt);
    sigaddset(&interrupt, SIGINT);
    pthread_sigmask(SIG_BLOCK, &interrupt, nullptr);
    kill(getpid(), SIGINT);
    for (;;) {
        pause();
    }
}

std::unique_ptr<Product> componentWithManyFiles(const installed::Setup& setup) {
    std::vector<std::string> names;
    // 200 members of 100 to 299 bytes keep the extractor busy long enough for another thread to
    // act before it finishes.
    for (int i = 0; i < 200; ++i) {
        names.push_back("f" + std::to_string(i) + ".txt");
        setup.writeFile(names.back(), std::string(100 + i, 'x'));
    }
    setup.zip("many.zip", names);
    return setup.component({{"Archive", "many.zip"}});
}

/// Installs while a second thread sends SIGINT as soon as the extractor has
/// put its handler in place; tries again when the installation won the race.
/// Returns 1 when no installation was interrupted.
int installInterrupted(const installed::Setup& setup, Product& comp) {
    // Success ends the process from within the handler, so this may run only inside a child. The
    // action saved here is what the watcher compares against to notice that the extractor has
    // installed its own.
    struct sigaction before = {};
    sigaction(SIGINT, nullptr, &before);
    for (int attempt = 0; attempt < 20; ++attempt) {
        std::atomic<bool> watching{false};
        std::atomic<bool> done{false};
        std::thread watcher([&] {
            watching = true;
            while (!done) {
                struct sigaction now = {};
                sigaction(SIGINT, nullptr, &now);
                if (now.sa_handler != before.sa_handler) {
                    pressControlC();
                }
            }
        });
        // Without this wait a short installation could be over before the watcher has begun to
        // poll.
        while (!watching) {
            std::this_thread::yield();
        }
        setup.install(comp);
        done = true;
        // If the watcher has already sent its signal, it never returns, and the join holds this
        // thread here until the handler ends the process. Otherwise done lets it leave its loop
        // and the next attempt starts.
        watcher.join();
    }
    return 1;
}

}  // namespace

TEST(ExtractionHooks, EveryExitCodeHasItsMessage) {
    // The rows take values at the edges of each range: codes up to 1 have no message, 12 and 49
    // enclose a stretch of internal errors, and 50, 51, 80 and 81 have texts of their own between
    // such stretches.
    const struct {
        int code;
        const char* message;
    } cases[] = {
        {-3, nullptr},
        {0, nullptr},
        {1, nullptr},
        {2, "Severe error found in zip archive\n"},
        {3, "Severe error found in zip archive\n"},
        {4, "Memory allocation error during unzipping\n"},
        {5, "Memory allocation error during unzipping\n"},
        {6, "Memory allocation error during unzipping\n"},
        {7, "Memory allocation error during unzipping\n"},
        {8, "Internal error\n"},
        {9, "Zip archive not found\n"},
        {10, "Internal error\n"},
        {11, "No file found in zip archive\n"},
        {12, "Internal error\n"},
        {49, "Internal error\n"},
        {50, "Disk full\n"},
        {51, "Unexpected EOF during archive processing\n"},
        {52, "Internal error\n"},
        {79, "Internal error\n"},
        {80, "User interrupt\n"},
        {81, "No file found in zip archive\n"},
        {82, "Internal error\n"},
        {255, "Internal error\n"},
    };
    for (const auto& c : cases) {
        const char* message = unzipExitMessage(c.code);
        // Null on either side becomes "(none)", since a std::string cannot be made from a null
        // pointer.
        EXPECT_EQ(std::string(message ? message : "(none)"), std::string(c.message ? c.message : "(none)"))
            << "exit code " << c.code;
    }
}

TEST(ExtractionHooks, TheDefaultHandlerEndsTheScreenThenReportsAndExits) {
    // The exit codes agree with the message table: 80 is the user interrupt and 3 a severe archive
    // error.
    const struct {
        int signalNumber;
        const char* output;
        int exitCode;
    } cases[] = {
        {SIGINT, "Interrupt. Extraction aborts.\n", 80},
        {SIGTERM, "Interrupt. Extraction aborts.\n", 80},
        {SIGBUS, "Bus Error. Archive probably corrupt.\n", 3},
        {SIGSEGV, "Segmentation violation. Archive probably corrupt.\n", 3},
    };
    for (const auto& c : cases) {
        testsupport::ChildResult run = testsupport::runInChild([&]() -> int {
            setExtractionScreenEnder(endScreen);
            sigHandler(c.signalNumber);
        });
        EXPECT_EQ(run.exitCode, c.exitCode) << c.signalNumber;
        EXPECT_EQ(run.out, std::string("screen ended\n") + c.output);
    }
    // The screen ender was set in the earlier children only, so this one starts without it and
    // must print just the message.
    testsupport::ChildResult withoutScreen = testsupport::runInChild([]() -> int { sigHandler(SIGINT); });
    EXPECT_EQ(withoutScreen.out, "Interrupt. Extraction aborts.\n");
}

TEST(ExtractionHooks, ASignalDuringExtractionReachesTheInstallersHandler) {
    installed::Setup setup;
    auto comp = componentWithManyFiles(setup);
    testsupport::ChildResult own = testsupport::runInChild([&] {
        setExtractionScreenEnder(endScreen);
        setUnzipSigHandler(installerInterrupt);
        return installInterrupted(setup, *comp);
    });
    EXPECT_EQ(own.exitCode, 2) << own.err;
    // The line from endScreen is absent although an ender is set: an installer's handler replaces
    // the default one entirely, including its call to end the screen.
    EXPECT_EQ(own.out, "installer handler SIGINT\n");

    // The same run without setUnzipSigHandler falls back to the default handler, with exit code 80
    // and the screen ended first.
    testsupport::ChildResult byDefault = testsupport::runInChild([&] {
        setExtractionScreenEnder(endScreen);
        return installInterrupted(setup, *comp);
    });
    EXPECT_EQ(byDefault.exitCode, 80) << byDefault.err;
    EXPECT_EQ(byDefault.out, "screen ended\nInterrupt. Extraction aborts.\n");
}

TEST(ExtractionHooks, AnInterruptedInstallationLeavesARecordOfEveryFileInPlace) {
    installed::Setup setup;
    auto comp = componentWithManyFiles(setup);
    testsupport::ChildResult run = testsupport::runInChild([&] {
        setUnzipSigHandler(installerInterrupt);
        // Control-C once the first file is in place.
        std::thread watcher([&] {
            while (!testsupport::fileExists(setup.inRoot("f0.txt"))) {
                std::this_thread::yield();
            }
            pressControlC();
        });
        // The watcher cannot be joined, because it waits in pressControlC until the process ends.
        // If the installation finishes first, the child returns 1 and the assertion on exit code 2
        // fails.
        watcher.detach();
        setup.install(*comp);
        return 1;
    });
    ASSERT_EQ(run.exitCode, 2) << "signal " << run.signal << "\n" << run.err;
    std::set<std::string> onDisk;
    for (const auto& entry : std::filesystem::directory_iterator(setup.root())) {
        if (entry.is_regular_file()) {
            onDisk.insert(entry.path().string());
        }
    }
    std::set<std::string> recorded;
    InstallInfo log(setup.logPath().c_str());
    for (int i = 0; i < log.valueCount(); ++i) {
        recorded.insert(log.valueNameAt(i));
    }
    EXPECT_FALSE(onDisk.empty());
    EXPECT_LT(onDisk.size(), 200u);  // stopped early
    // Set equality works both ways: no extracted file lacks a record, and no record names a file
    // that was not put in place. The names are compared as full path strings.
    EXPECT_EQ(recorded, onDisk);
}

TEST(ExtractionHooks, AfterExtractionThePreviousSignalActionsAreBack) {
    installed::Setup setup;
    auto comp = componentWithManyFiles(setup);
    struct sigaction previous = {};
    previous.sa_handler = previousHandler;
    sigaction(SIGINT, &previous, nullptr);
    // Three different earlier states are set up, a function, an ignored signal and whatever SIGBUS
    // had, so restoring a fixed default would not pass.
    signal(SIGTERM, SIG_IGN);
    struct sigaction busBefore = {};
    sigaction(SIGBUS, nullptr, &busBefore);  // the default, or a sanitizer's handler

    ASSERT_EQ(text(setup.install(*comp)), "");
    struct sigaction now = {};
    sigaction(SIGINT, nullptr, &now);
    EXPECT_EQ(now.sa_handler, previousHandler);
    sigaction(SIGTERM, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_IGN);
    sigaction(SIGBUS, nullptr, &now);
    EXPECT_EQ(now.sa_handler, busBefore.sa_handler);
    raise(SIGINT);  // a later Control-C still reaches the installer
    // raise returns after the handler has run, so the count is settled here. Exactly 1 also shows
    // that the installation itself did not call it.
    EXPECT_EQ(previousHandlerCalls, 1);
}

TEST(ExtractionHooks, SetUnzipSigHandlerStoresTheHandler) {
    // Null holds here because the other tests set handlers only inside child processes, which
    // leaves this process's variable untouched.
    EXPECT_EQ(unzipSigHandler, nullptr);
    setUnzipSigHandler(installerInterrupt);
    EXPECT_EQ(unzipSigHandler, installerInterrupt);
    EXPECT_STREQ(EXTRACT_FLAGS, "xof");
}
