// Callers on several threads at once, as the administration server's JVM
// threads are; run under ThreadSanitizer too.
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/file_text.h"
#include "support/temp_dir.h"
#include "web-preinstall/install_copy.h"
#include "web-preinstall/install_directories.h"
#include "web-preinstall/install_messages.h"

namespace {

constexpr int THREADS = 8;
constexpr int ROUNDS = 200;

TEST(InstallThreads, EachThreadKeepsItsOwnMessages) {
    testsupport::TempDir dir;
    ASSERT_TRUE(testsupport::writeFile(dir.file("file"), "x"));
    std::vector<std::thread> threads;
    // Each thread writes only its own element, so the threads need no lock. The vector has its
    // full size before the first thread starts and does not grow.
    std::vector<int> wrong(THREADS, 0);
    for (int t = 0; t < THREADS; ++t) {
        // t is copied because the loop changes it while threads run. The rest is captured by
        // reference and outlives the threads, which are joined below.
        threads.emplace_back([&, t] {
            std::string own = std::to_string(t);
            std::string missing = dir.file("missing" + own);
            // "file" is a plain file, so a directory below it cannot be made and the error is "Not
            // a directory".
            std::string blocked = dir.file("file/sub" + own);
            std::string copied = dir.file("copy" + own);
            for (int round = 0; round < ROUNDS; ++round) {
                const char* format = formatError("thread %s", own.c_str());
                const char* mkdir = httpconf_mkdir_p((blocked + "/x").c_str(), 0755);
                const char* copy = httpconf_copy(missing.c_str(), copied.c_str(), 0644);
                // This copy succeeds after the failing one and before the checks, so the message
                // behind copy must survive a later success.
                const char* good = httpconf_copy(dir.file("file").c_str(), copied.c_str(), 0600);
                // The copy shares the formatError buffer; the mkdir message has its own.
                wrong[t] += std::string(copy) != "Cannot open " + missing + " for reading (No such file or directory)";
                // Compares the addresses, not the texts.
                wrong[t] += format != copy;
                wrong[t] += std::string(mkdir) != "mkdir " + blocked + " failed (Not a directory)";
                wrong[t] += good != nullptr;
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (int t = 0; t < THREADS; ++t) {
        EXPECT_EQ(wrong[t], 0) << "thread " << t;
    }
}

}  // namespace
