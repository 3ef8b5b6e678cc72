#include "installcore/file_removal_workers.h"

#include <algorithm>
#include <memory>

#include "installcore/worker_pool.h"

namespace {

// A worker's share is at least this many paths, cut where the directory changes.
constexpr size_t kBatchPaths = 256;

/// The directory part of a path, a trailing "/" aside.
std::string parentOf(const std::string& path) {
    size_t end = path.size();
    while (end > 0 && path[end - 1] == '/') {
        --end;
    }
    size_t slash = path.rfind('/', end == 0 ? 0 : end - 1);
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}  // namespace

std::vector<InstalledTree::Removal> removeUnlessDirectories(const std::vector<std::string>& bases,
                                                            const std::vector<std::string>& paths) {
    std::vector<InstalledTree::Removal> results(paths.size(), InstalledTree::Removal::missed);
    unsigned workers = workerCountFor(paths.size() / kBatchPaths);
    std::vector<std::unique_ptr<InstalledTree>> trees;
    for (unsigned worker = 0; worker < workers; ++worker) {
        trees.push_back(std::make_unique<InstalledTree>(bases));
    }
    size_t batchPaths = std::max(kBatchPaths, paths.size() / (workers * 8));
    {
        WorkerPool pool(workers);
        for (size_t start = 0; start < paths.size();) {
            size_t end = std::min(start + batchPaths, paths.size());
            while (end < paths.size() && parentOf(paths[end]) == parentOf(paths[end - 1])) {
                ++end;
            }
            pool.submit([&, start, end](unsigned worker) {
                for (size_t index = start; index < end; ++index) {
                    results[index] = trees[worker]->removeUnlessDirectory(paths[index]);
                }
            });
            start = end;
        }
    }  // every batch is done once the pool is gone
    return results;
}
