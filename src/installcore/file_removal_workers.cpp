/*
 * Collects paths into batches and unlinks them on a pool of threads. add fills the last batch and
 * hands it over once it is full and the directory changes; finish hands over the rest, waits by
 * destroying the pool and joins the results in the order of adding. Each worker uses only its own
 * tree, so the parent directory a tree keeps open needs no lock. No path may be added after
 * finish, since the pool is gone.
 */
#include "installcore/file_removal_workers.h"

namespace {

// A worker's share is at least this many paths, cut where the directory changes.
constexpr size_t kBatchPaths = 256;

/// The directory part of a path, a trailing "/" aside.
std::string parentOf(const std::string& path) {
    size_t end = path.size();
    while (end > 0 && path[end - 1] == '/') {
        --end;
    }
    // The search starts before any trailing slash: "/a/b/" and "/a/b" both give "/a".
    size_t slash = path.rfind('/', end == 0 ? 0 : end - 1);
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}  // namespace

ParallelRemoval::ParallelRemoval(const std::vector<std::string>& bases, size_t expectedPaths) {
    unsigned workers = workerCountFor(expectedPaths / kBatchPaths);
    for (unsigned worker = 0; worker < workers; ++worker) {
        trees_.push_back(std::make_unique<InstalledTree>(bases));
    }
    pool_ = std::make_unique<WorkerPool>(workers);
}

void ParallelRemoval::add(const std::string& path) {
    if (batches_.empty()) {
        batches_.emplace_back();
    } else if (std::vector<std::string>& filling = batches_.back().paths;
               filling.size() >= kBatchPaths && parentOf(path) != parentOf(filling.back())) {
        submitLastBatch();
        batches_.emplace_back();
    }
    batches_.back().paths.push_back(path);
}

void ParallelRemoval::submitLastBatch() {
    Batch& batch = batches_.back();
    // The results get their full size before the hand-over, so the worker only assigns to existing
    // elements.
    batch.results.resize(batch.paths.size(), InstalledTree::Removal::missed);
    // The captured reference stays good because a deque does not move its elements when add
    // appends the next batch.
    pool_->submit([this, &batch](unsigned worker) {
        for (size_t index = 0; index < batch.paths.size(); ++index) {
            batch.results[index] = trees_[worker]->removeUnlessDirectory(batch.paths[index]);
        }
    });
}

std::vector<InstalledTree::Removal> ParallelRemoval::finish() {
    if (!batches_.empty()) {
        submitLastBatch();
    }
    pool_.reset();  // every batch is done once the pool is gone
    std::vector<InstalledTree::Removal> results;
    for (const Batch& batch : batches_) {
        results.insert(results.end(), batch.results.begin(), batch.results.end());
    }
    batches_.clear();
    return results;
}
