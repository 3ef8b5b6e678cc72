#include "installed_files_fixture.h"

#include "support/child_process.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <map>
#include <sstream>
#include <unistd.h>


using installed::text;

namespace {

// Enough for removal to hand several runs of one directory to the workers.
constexpr int kSmallMembers = 900;

/// Many small members in a few directories and a few large ones, as `zip -r` stores them.
void makeMixedArchive(const installed::Setup& setup) {
    for (int i = 0; i < kSmallMembers; ++i) {
        setup.writeFile("d" + std::to_string(i % 3) + "/f" + std::to_string(i), std::string(i * 7 % 900, 'a' + i % 26));
    }
    for (int i = 0; i < 3; ++i) {
        std::string large;
        for (int line = 0; line < 40000; ++line) {
            large += std::to_string(line * (i + 3)) + " large member line\n";
        }
        setup.writeFile("d" + std::to_string(i) + "/large" + std::to_string(i), large);
    }
    setup.zip("a.zip", {"-r", "."});
}

/// Every entry below dir by relative path, the installer's own setup/ aside:
/// its permission bits and the CRC-32 of a file's bytes.
std::map<std::string, std::string> treeOf(const std::string& dir) {
    std::map<std::string, std::string> tree;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
        std::string relative = entry.path().string().substr(dir.size());
        if (relative.rfind("/setup", 0) == 0) {
            continue;
        }
        auto perms = static_cast<int>(entry.symlink_status().permissions());
        tree[relative] = std::to_string(perms) +
                         (entry.is_regular_file() ? " " + installed::crcOf(testsupport::readFile(entry.path())) : "/");
    }
    return tree;
}

}  // namespace

TEST(UnzipParallel, EightWorkersGiveTheTreeAndFileLogOfOne) {
    installed::Setup one, eight;
    makeMixedArchive(one);
    makeMixedArchive(eight);
    setWorkerCount(1);
    auto first = one.component({{"Archive", "a.zip"}});
    ASSERT_EQ(text(one.install(*first)), "");
    setWorkerCount(8);
    auto second = eight.component({{"Archive", "a.zip"}});
    ASSERT_EQ(text(eight.install(*second)), "");

    std::map<std::string, std::string> tree = treeOf(one.root());
    EXPECT_EQ(tree.size(), kSmallMembers + 3u + 3u);
    EXPECT_EQ(treeOf(eight.root()), tree);
    EXPECT_EQ(unziptest::substitute(eight.log(), eight.root(), "ROOT"),
              unziptest::substitute(one.log(), one.root(), "ROOT"));

    // Removal by the log on eight workers leaves what one leaves: the log's own directory.
    EXPECT_EQ(second->removeFiles(eight.root().c_str()), 0);
    EXPECT_TRUE(treeOf(eight.root()).empty());
}

TEST(UnzipParallel, AnInterruptWithEightWorkersRecordsWhatLandedAndLeavesNoTemporaryFile) {
    installed::Setup setup;
    makeMixedArchive(setup);
    std::string target = setup.path("target");
    testsupport::ChildResult run = testsupport::runInChild([&] {
        setWorkerCount(8);
        static int begun = 0;
        UnzipHooks hooks = {};
        hooks.structLength = sizeof hooks;
        hooks.signalHook = [](int) { _exit(2); };
        hooks.fileBegin = [](const char* path, void*, unsigned long, long) {
            dprintf(STDOUT_FILENO, "begin %s\n", path);
            if (++begun == 120) {
                raise(SIGINT);
            }
            return 0;
        };
        hooks.fileEnd = [](const char* path, void*, unsigned long, int) { dprintf(STDOUT_FILENO, "end %s\n", path); };
        return unziptest::extract(setup.source() + "/a.zip", target, &hooks);
    });
    EXPECT_EQ(run.exitCode, 2);

    // Every file begun was put in place and recorded, in member order; nothing after.
    std::vector<std::string> begun, ended;
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);) {
        std::string path = line.substr(line.find(' ') + 1);
        if (line.rfind("begin ", 0) == 0 && path.back() != '/') {
            begun.push_back(path);
        } else if (line.rfind("end ", 0) == 0) {
            ended.push_back(path);
        }
    }
    EXPECT_EQ(ended, begun);
    EXPECT_GT(ended.size(), 100u);
    size_t files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(target)) {
        EXPECT_NE(entry.path().filename().string().rfind(".unzip-", 0), 0u) << entry.path();
        files += entry.is_regular_file() ? 1 : 0;
    }
    EXPECT_EQ(files, ended.size());
}
