// A component's file log at scale: one value per installed file, set one by
// one, saved, read back and looked up once per file.
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include <benchmark/benchmark.h>

#include "foundation/install_info.h"

namespace {

// The index in each file name keeps the paths distinct, so count values set are count entries to
// find. Entry 100, for example, is lib/component3/file100.so, because 100 % 97 is 3.
std::vector<std::string> makePaths(int count) {
    std::vector<std::string> paths;
    paths.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        paths.push_back("lib/component" + std::to_string(i % 97) + "/file" + std::to_string(i) + ".so");
    }
    return paths;
}

void fileLogRoundTrip(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const std::vector<std::string> paths = makePaths(count);
    // mkdtemp writes the final name into this array, so it has to be writable and cannot be a
    // string literal.
    char directory[] = "/tmp/filelogbenchXXXXXX";
    if (!mkdtemp(directory)) {
        state.SkipWithError("mkdtemp failed");
        return;
    }
    const std::string logPath = std::string(directory) + "/component.log";

    for (auto _ : state) {
        InstallInfo log;
        for (int i = 0; i < count; ++i) {
            log.setValue(paths[static_cast<size_t>(i)].c_str(), static_cast<unsigned long>(i) * 2654435761UL);
        }
        if (log.save(logPath.c_str()) != 0) {
            state.SkipWithError("save failed");
            break;
        }
        // The lookups go to a second object filled from the file, so an entry lost in saving or
        // reading shows as a lower found.
        InstallInfo readBack(logPath.c_str());
        int found = 0;
        for (const std::string& path : paths) {
            found += readBack.getValue(path.c_str()) != nullptr;
        }
        if (found != count) {
            state.SkipWithError("an entry was lost");
            // Leaving by break rather than return lets the two removals below still run.
            break;
        }
    }
    // Seconds per entry, shown as 1/items_per_second.
    state.counters["per_entry"] = benchmark::Counter(
        static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    // The log goes first, because rmdir removes only an empty directory.
    unlink(logPath.c_str());
    rmdir(directory);
}

}  // namespace

BENCHMARK(fileLogRoundTrip)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond)->MinTime(2.0);

BENCHMARK_MAIN();
