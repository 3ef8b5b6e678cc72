// The children that the helpers start: nothing but exec between fork and exec in a
// child of a process with several threads, and no test code run in one.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <fcntl.h>
#include <cstdlib>
#include <future>
#include <mutex>
#include <new>
#include <pthread.h>
#include <thread>
#include <unistd.h>

#include "support/child_process.h"
#include "support/file_text.h"
#include "support/temp_dir.h"

namespace {

// Set in the child of every fork. An allocation there can wait for ever on an allocator
// lock that another thread of the parent held at the moment of the fork.
volatile sig_atomic_t forkedChild = 0;

void markForkedChild() {
    forkedChild = 1;
}

const bool marksForkedChildren = pthread_atfork(nullptr, nullptr, markForkedChild) == 0;

void* allocate(std::size_t size) {
    if (forkedChild) {
        static const char report[] = "allocated between fork and exec\n";
        (void)!write(STDERR_FILENO, report, sizeof report - 1);
        _exit(99);
    }
    if (void* memory = std::malloc(size ? size : 1)) {
        return memory;
    }
    throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) {
    return allocate(size);
}
void* operator new[](std::size_t size) {
    return allocate(size);
}
void operator delete(void* memory) noexcept {
    std::free(memory);
}
void operator delete[](void* memory) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept {
    std::free(memory);
}

namespace {

TEST(RunCommand, TheChildRunsNothingButTheProgram) {
    ASSERT_TRUE(marksForkedChildren);
    testsupport::ChildResult run = testsupport::runCommand({"sh", "-c", "cat; echo done >&2; exit 3"}, "typed\n");
    EXPECT_EQ(run.exitCode, 3) << run.err;
    EXPECT_EQ(run.out, "typed\n");
    EXPECT_EQ(run.err, "done\n");
}

TEST(RunCommand, AProgramNotFoundEndsWith127) {
    testsupport::ChildResult run = testsupport::runCommand({"no-such-program-4f2a"});
    EXPECT_EQ(run.exitCode, 127);
    EXPECT_EQ(run.out, "");
}

TEST(StartCommand, TheSettingsReplaceTheirVariablesAndTheDescriptorsAreTheStreams) {
    testsupport::TempDir dir;
    ASSERT_TRUE(testsupport::writeFile(dir.file("in"), "typed\n"));
    int in = open(dir.file("in").c_str(), O_RDONLY | O_CLOEXEC);
    int out = open(dir.file("out").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    int err = open(dir.file("err").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_EQ(setenv("HOME", "/before", 1), 0);
    int pid = testsupport::startCommand({"sh", "-c", "cat; env | grep -c '^HOME='; echo \"$HOME $ADDED\" >&2"}, in, out,
                                        err, {"HOME=/after", "ADDED=yes"});
    close(in);
    close(out);
    close(err);
    ASSERT_GT(pid, 0);
    int exitCode = -1;
    int signal = 0;
    testsupport::waitForChild(pid, exitCode, signal);
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(testsupport::readFile(dir.file("out")), "typed\n1\n");
    EXPECT_EQ(testsupport::readFile(dir.file("err")), "/after yes\n");
}

/// A second thread of the test, alive until the object goes.
class OtherThread {
public:
    OtherThread() : thread_([this] {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return stop_; });
    }) {}
    ~OtherThread() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool stop_ = false;
    std::thread thread_;
};

TEST(RunInChild, RefusesWhileAnotherThreadRuns) {
    {
        OtherThread other;
        testsupport::ChildResult refused = testsupport::runInChild([] { return 0; });
        EXPECT_EQ(refused.exitCode, -1);
        EXPECT_EQ(refused.err, "runInChild: the test runs other threads; a child forked now may only exec\n");
    }
    testsupport::ChildResult run = testsupport::runInChild([] { return 4; });
    EXPECT_EQ(run.exitCode, 4) << run.err;
}

// The kernel counts a thread some time after it has ended its work (and after it has been
// joined): a thread that is still on its way out does not make the helper refuse.
TEST(RunInChild, WaitsForAThreadThatIsEndingToGo) {
    std::promise<void> workDone;
    std::future<void> done = workDone.get_future();
    std::thread([finished = std::move(workDone)]() mutable {
        finished.set_value();
        // The lag of a loaded machine, made long enough to be seen every time.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }).detach();
    done.wait();
    testsupport::ChildResult run = testsupport::runInChild([] { return 5; });
    EXPECT_EQ(run.exitCode, 5) << run.err;
}

}  // namespace
