// Editors in several threads and processes at once lose no job; run under
// ThreadSanitizer too.
#include <atomic>
#include <fcntl.h>
#include <set>
#include <string>
#include <sys/file.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "cron_fixture.h"
#include "foundation/file_handles.h"
#include "support/child_process.h"
#include "webadmin-native/cron_base.h"

namespace {

constexpr int EDITORS = 4;
constexpr int JOBS_EACH = 10;

using CronConcurrency = CronFixture;

/// Adds count new jobs of the collection; the number of failures.
int addJobs(const std::string& collection, int count = JOBS_EACH) {
    int failures = 0;
    CronBase cron;
    placeCron(cron);
    for (int i = 0; i < count; ++i) {
        char time[] = "04:00";
        char pattern[] = "*.html";
        failures += cron.editCronEntry(collection.c_str(), i % 2 ? "Reindex" : "Update", time, 1, pattern, "UTF-8",
                                       0, 1) != 0;
    }
    return failures;
}

TEST_F(CronConcurrency, ThreadsLoseNoEdit) {
    std::vector<std::thread> threads;
    std::vector<int> failures(EDITORS, 0);
    for (int t = 0; t < EDITORS; ++t) {
        threads.emplace_back([t, &failures] { failures[t] = addJobs(t % 2 ? "docs" : "news"); });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (int t = 0; t < EDITORS; ++t) {
        EXPECT_EQ(failures[t], 0);
    }
    // Numbers are unique per collection; the task types interleave, so only the count and numbers are fixed.
    for (const char* collection : {"docs", "news"}) {
        CronBase cron;
        std::vector<std::string> names = jobNames(cron, collection);
        EXPECT_EQ(names.size(), static_cast<size_t>(EDITORS / 2 * JOBS_EACH)) << collection;
        std::set<int> numbers;
        for (const std::string& name : names) {
            numbers.insert(std::stoi(name.substr(name.rfind('_') + 1)));
        }
        EXPECT_EQ(numbers.size(), names.size()) << collection;
        EXPECT_EQ(*numbers.rbegin(), EDITORS / 2 * JOBS_EACH) << collection;
    }
}

TEST_F(CronConcurrency, ProcessesLoseNoEdit) {
    std::vector<pid_t> children;
    for (int p = 0; p < EDITORS; ++p) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            _exit(addJobs("docs") == 0 ? 0 : 1);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int exitCode = -1;
        int signal = 0;
        testsupport::waitForChild(pid, exitCode, signal);
        EXPECT_EQ(exitCode, 0);
    }
    CronBase cron;
    EXPECT_EQ(jobNames(cron, "docs").size(), static_cast<size_t>(EDITORS * JOBS_EACH));
}

TEST_F(CronConcurrency, ProcessesLoseNoEditWhileTheLockFileIsRemovedBetweenHolds) {
    constexpr int JOBS_PER_EDITOR = 60;
    std::vector<pid_t> children;
    for (int p = 0; p < 2; ++p) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            _exit(addJobs("docs", JOBS_PER_EDITOR) == 0 ? 0 : 1);
        }
        children.push_back(pid);
    }
    // Removes the lock file again and again while they run, between their holds: an editor
    // that waits meanwhile gets the lock of a file no other editor opens any more.
    std::atomic<bool> editorsDone{false};
    std::thread remover([this, &editorsDone] {
        for (int round = 0; round < 1000000 && !editorsDone; ++round) {
            UniqueFd file(open(lockPath().c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
            if (file.valid() && flock(file.get(), LOCK_EX) == 0) {
                unlink(lockPath().c_str());
            }
            file.reset();
            usleep(100);
        }
    });
    for (pid_t pid : children) {
        int exitCode = -1;
        int signal = 0;
        testsupport::waitForChild(pid, exitCode, signal);
        EXPECT_EQ(exitCode, 0);
    }
    editorsDone = true;
    remover.join();
    CronBase cron;
    EXPECT_EQ(jobNames(cron, "docs").size(), static_cast<size_t>(2 * JOBS_PER_EDITOR));
}

}  // namespace
