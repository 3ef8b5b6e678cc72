// A fixed set of threads that run the jobs of one extraction or removal.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

/// How many threads share a run of `items` items: the count forced by
/// setWorkerCount, else one per processor the process may run on, and 1 (the
/// calling thread alone) for a run too small to share.
unsigned workerCountFor(size_t items);
/// Forces the thread count of every later run; 0 restores the choice by processors.
void setWorkerCount(unsigned count);

/// Workers take queued jobs in order. With a count of 1 no thread is started:
/// submit runs the job at once on the calling thread. Workers block the
/// asynchronous signals, which the calling thread takes.
class WorkerPool {
public:
    /// A job gets the index of the thread that runs it, below size().
    using Job = std::function<void(unsigned worker)>;

    explicit WorkerPool(unsigned count);
    /// Runs what is still queued, then joins the workers.
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    unsigned size() const { return count_; }
    /// Queues the job. Idle workers are woken once a few jobs are queued, or
    /// by waitUntil or the destructor.
    void submit(Job job);
    /// Returns once done() holds; it is checked again each time a job ends.
    void waitUntil(const std::function<bool()>& done);

private:
    void work(unsigned worker);

    unsigned count_;
    std::mutex mutex_;
    std::condition_variable queued_;
    std::condition_variable finished_;
    std::deque<Job> jobs_;
    bool closing_ = false;
    unsigned idleWorkers_ = 0;  // waiting for a job
    unsigned waiters_ = 0;      // in waitUntil
    std::vector<std::thread> threads_;
};
