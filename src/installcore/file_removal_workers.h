// Unlinking many logged entries at once, directory by directory, on several threads.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "installcore/installed_tree.h"
#include "installcore/worker_pool.h"

/// Paths are handed over one by one while the caller still reads its list;
/// each run of paths in one directory goes to a worker as soon as it is
/// complete, and the worker reaches them through its own InstalledTree over
/// the bases.
class ParallelRemoval {
public:
    /// expectedPaths: about how many paths will come, to choose the thread count.
    ParallelRemoval(const std::vector<std::string>& bases, size_t expectedPaths);
    ParallelRemoval(const ParallelRemoval&) = delete;
    ParallelRemoval& operator=(const ParallelRemoval&) = delete;

    void add(const std::string& path);
    /// Waits for every path; what InstalledTree::removeUnlessDirectory gave
    /// for each, in the order they were added.
    std::vector<InstalledTree::Removal> finish();

private:
    struct Batch {
        std::vector<std::string> paths;
        std::vector<InstalledTree::Removal> results;
    };

    void submitLastBatch();

    std::vector<std::unique_ptr<InstalledTree>> trees_;  // by worker
    std::deque<Batch> batches_;  // the last one is still being filled
    std::unique_ptr<WorkerPool> pool_;
};
