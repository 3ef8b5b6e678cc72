/*
 * Runs queued jobs on a set of threads, or directly inside submit when the count is 1. submit
 * appends to a deque, work takes jobs from its front and runs them unlocked, and waitUntil blocks
 * until the caller's condition holds. One mutex guards the deque, the closing flag and both
 * counters; queued_ tells workers about jobs, and finished_ tells waiters that a job has ended.
 */
#include "installcore/worker_pool.h"

#include <atomic>
#include <csignal>
#include <sched.h>

namespace {

constexpr size_t kItemsWorthSharing = 16;
// Jobs queued before an idle worker is woken: a wake costs the submitting
// thread more than a small job. waitUntil wakes them for fewer.
constexpr size_t kJobsPerWake = 4;

std::atomic<unsigned> forcedCount{0};

// The affinity mask comes first: on a machine with 16 processors, a thread confined to 2 of them
// gets 2. hardware_concurrency may report 0, which becomes 1.
unsigned processorCount() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        return static_cast<unsigned>(CPU_COUNT(&set));
    }
    unsigned count = std::thread::hardware_concurrency();
    return count > 0 ? count : 1;
}

void blockAsynchronousSignals() {
    sigset_t set;
    sigfillset(&set);
    // These signals report a fault of the running thread itself, and the behavior is undefined if
    // such a fault occurs while its signal is blocked.
    for (int synchronous : {SIGBUS, SIGSEGV, SIGFPE, SIGILL}) {
        sigdelset(&set, synchronous);
    }
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

}  // namespace

unsigned workerCountFor(size_t items) {
    if (unsigned forced = forcedCount) {
        return forced;
    }
    return items < kItemsWorthSharing ? 1 : processorCount();
}

void setWorkerCount(unsigned count) {
    forcedCount = count;
}

WorkerPool::WorkerPool(unsigned count) : count_(count > 0 ? count : 1) {
    if (count_ == 1) {
        return;
    }
    // Threads started from here inherit the mask; the caller's is put back.
    sigset_t callers;
    pthread_sigmask(SIG_SETMASK, nullptr, &callers);
    blockAsynchronousSignals();
    for (unsigned worker = 0; worker < count_; ++worker) {
        threads_.emplace_back([this, worker] { work(worker); });
    }
    pthread_sigmask(SIG_SETMASK, &callers, nullptr);
}

WorkerPool::~WorkerPool() {
    {
        // Set under the mutex, so that the change cannot fall between a worker's test of closing_
        // and its sleep, where the notification would be lost.
        std::lock_guard<std::mutex> lock(mutex_);
        closing_ = true;
    }
    queued_.notify_all();
    for (std::thread& thread : threads_) {
        thread.join();
    }
}

void WorkerPool::submit(Job job) {
    if (threads_.empty()) {
        job(0);
        return;
    }
    bool idle;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        jobs_.push_back(std::move(job));
        // With three jobs queued nobody is woken, the fourth notifies. Busy workers need no wake,
        // since they look at the queue again before they sleep.
        idle = idleWorkers_ > 0 && jobs_.size() >= kJobsPerWake;
    }
    if (idle) {
        queued_.notify_one();
    }
}

void WorkerPool::waitUntil(const std::function<bool()>& done) {
    std::unique_lock<std::mutex> lock(mutex_);
    // Fewer than four queued jobs may not have woken anyone yet; without this wake the caller
    // could wait for jobs that no worker has taken.
    if (!jobs_.empty()) {
        queued_.notify_all();
    }
    ++waiters_;
    // done is called with mutex_ held, so when the pool has threads it must not call submit, which
    // locks the same mutex.
    finished_.wait(lock, done);
    --waiters_;
}

void WorkerPool::work(unsigned worker) {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        ++idleWorkers_;
        queued_.wait(lock, [this] { return closing_ || !jobs_.empty(); });
        --idleWorkers_;
        // The wait ends with an empty queue only when closing_ is set, so queued jobs are still
        // run before the workers leave.
        if (jobs_.empty()) {
            return;
        }
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        lock.unlock();
        job(worker);
        // Locking again before the notification keeps it from falling between a waiter's test of
        // done and its sleep.
        lock.lock();
        if (waiters_ > 0) {
            finished_.notify_all();
        }
    }
}
