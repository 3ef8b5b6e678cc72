/*
 * Walks directories for callers that keep no handle: the open stream and the directory's path live
 * in two file-wide iterations, one per public function. A call with more == 0 makes nextEntry
 * reopen the stream; later calls read on from there until it ends, and store copies the name out.
 * A loop over entries and one over subdirectories can therefore be nested, but two loops of the
 * same kind share one position and must follow one another.
 */
#include "foundation/directory_iterators.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/file_checks.h"
#include "foundation/file_handles.h"

namespace {

/// One iteration in progress: the open stream and the directory it reads.
struct Iteration {
    UniqueDir stream;
    std::string directory;
};

Iteration entriesIteration;
Iteration subdirectoriesIteration;

/// The next entry other than "." and ".." that the filter accepts, or NULL
/// after closing the stream at the end.
template <typename Filter>
const char* nextEntry(Iteration& iteration, int more, const char* directory, Filter accepts) {
    if (!more) {
        // Also closes a stream that an earlier loop left before its end.
        iteration.stream.reset(directory ? opendir(directory) : nullptr);
        iteration.directory = directory ? directory : "";
    }
    if (!iteration.stream.get()) {
        return nullptr;
    }
    while (const struct dirent* entry = readdir(iteration.stream.get())) {
        const char* entryName = entry->d_name;
        if (strcmp(entryName, ".") != 0 && strcmp(entryName, "..") != 0 && accepts(iteration.directory, entryName)) {
            // Points into the stream's own entry, so store must copy it before the next readdir or
            // close.
            return entryName;
        }
    }
    iteration.stream.reset();
    return nullptr;
}

int store(const char* entryName, char* name, size_t size) {
    if (!entryName) {
        return 0;
    }
    if (name && size > 0) {
        snprintf(name, size, "%s", entryName);
    }
    return 1;
}

}  // namespace

int listDirEntries(int more, const char* directory, char* name, size_t size) {
    auto any = [](const std::string&, const char*) { return true; };
    return store(nextEntry(entriesIteration, more, directory, any), name, size);
}

int listSubdirectories(int more, const char* directory, char* name, size_t size, const char* prefix) {
    auto subdirectory = [prefix](const std::string& parent, const char* entryName) {
        return (!prefix || strncmp(entryName, prefix, strlen(prefix)) == 0) &&
               isDirectory((parent + "/" + entryName).c_str());
    };
    return store(nextEntry(subdirectoriesIteration, more, directory, subdirectory), name, size);
}
