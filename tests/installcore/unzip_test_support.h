// Helpers of the extractor tests: archives made at test time and a recorder of hook calls.
#pragma once

#include "installcore/unzip_hooks.h"
#include "installcore/unzip_member_output.h"
#include "installcore/worker_pool.h"
#include "support/child_process.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace unziptest {

/// TEST_WORKERS=N runs every extraction and removal of the test program on N
/// threads; TEST_UNNAMED_FILES=0 gives every file a temporary name.
inline const bool settingsFromEnvironment = [] {
    if (const char* count = getenv("TEST_WORKERS")) {
        setWorkerCount(static_cast<unsigned>(atoi(count)));
    }
    if (const char* unnamed = getenv("TEST_UNNAMED_FILES")) {
        setUnnamedFiles(strcmp(unnamed, "0") != 0);
    }
    return true;
}();

inline std::string fixturesDir() {
    const char* dir = getenv("FIXTURES_DIR");
    return std::string(dir ? dir : "tests/fixtures") + "/installcore";
}

/// The text with every key replaced by value.
inline std::string substitute(std::string text, const std::string& key, const std::string& value) {
    for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size())) {
        text.replace(at, key.size(), value);
    }
    return text;
}

/// Writes the crafted archive `name` (see crafted_zips.py) to path.
inline void makeCraftedZip(const std::string& name, const std::string& path) {
    testsupport::ChildResult made =
        testsupport::runCommand({"python3", fixturesDir() + "/crafted_zips.py", name, path});
    if (made.exitCode != 0) {
        fprintf(stderr, "crafted_zips.py %s failed: %s\n", name.c_str(), made.err.c_str());
        abort();
    }
}

/// Writes every crafted archive to dir as NAME.zip.
inline void makeAllCraftedZips(const std::string& dir) {
    testsupport::ChildResult made =
        testsupport::runCommand({"python3", fixturesDir() + "/crafted_zips.py", "--all", dir});
    if (made.exitCode != 0) {
        fprintf(stderr, "crafted_zips.py --all failed: %s\n", made.err.c_str());
        abort();
    }
}

/// Runs `zip` in dir with the arguments.
inline void runZip(const std::string& dir, const std::vector<std::string>& args) {
    std::vector<std::string> argv = {"sh", "-c", "cd \"$0\" && exec zip -q \"$@\"", dir};
    argv.insert(argv.end(), args.begin(), args.end());
    testsupport::ChildResult made = testsupport::runCommand(argv);
    if (made.exitCode != 0) {
        fprintf(stderr, "zip failed: %s\n", made.err.c_str());
        abort();
    }
}

/// Calls unzipMain with a vector that starts with the program name "setup".
inline int unzip(const std::vector<std::string>& args, UnzipHooks* hooks) {
    std::vector<std::string> owned = {"setup"};
    owned.insert(owned.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : owned) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    return unzipMain(static_cast<int>(owned.size()), argv.data(), hooks);
}

inline int extract(const std::string& archive, const std::string& target, UnzipHooks* hooks) {
    return unzip({"-o", "-qq", archive, "-d", target}, hooks);
}

/// Records every hook call as a line of text; fileBegin skips the paths in `skip`.
struct HookRecorder {
    std::vector<std::string> calls;
    std::set<std::string> skip;
    UnzipHooks hooks;

    HookRecorder() {
        memset(&hooks, 0, sizeof hooks);
        hooks.structLength = sizeof hooks;
        hooks.fileBegin = begin;
        hooks.fileEnd = end;
        hooks.unzipEnd = total;
        hooks.userData = this;
    }

    static int begin(const char* path, void* self, unsigned long crc, long size) {
        auto* recorder = static_cast<HookRecorder*>(self);
        recorder->calls.push_back("begin " + std::string(path) + " " + std::to_string(crc) + " " + std::to_string(size));
        return recorder->skip.count(path) ? 1 : 0;
    }
    static void end(const char* path, void* self, unsigned long crc, int renamed) {
        static_cast<HookRecorder*>(self)->calls.push_back("end " + std::string(path) + " " + std::to_string(crc) + " " +
                                                          std::to_string(renamed));
    }
    static void total(unsigned long bytes, void* self) {
        static_cast<HookRecorder*>(self)->calls.push_back("total " + std::to_string(bytes));
    }
};

/// While it lives, the entry of that name cannot be unlinked (EBUSY), as a
/// file in use on some systems; it can still be renamed.
class BusyEntry {
public:
    explicit BusyEntry(const char* name) {
        busyName() = name;
        setEntryUnlinker([](int dirFd, const char* entry, int flags) {
            if (busyName() == entry) {
                errno = EBUSY;
                return -1;
            }
            return unlinkat(dirFd, entry, flags);
        });
    }
    ~BusyEntry() { setEntryUnlinker(nullptr); }
    BusyEntry(const BusyEntry&) = delete;
    BusyEntry& operator=(const BusyEntry&) = delete;

private:
    static std::string& busyName() {
        static std::string name;
        return name;
    }
};

}  // namespace unziptest
