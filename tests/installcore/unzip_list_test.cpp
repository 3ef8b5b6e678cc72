/*
 * Runs the extractor with -l in a child process and checks that it writes nothing itself. The
 * recorder lives inside the child, so what the hooks saw comes back either as lines the test
 * prints to stderr or as a special exit code.
 */
#include "unzip_test_support.h"

#include "support/file_text.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

using testsupport::TempDir;
using unziptest::HookRecorder;

TEST(UnzipList, ReportsTheTotalThroughUnzipEndAndPrintsNothing) {
    TempDir dir;
    ASSERT_TRUE(testsupport::writeFile(dir.file("a.bin"), std::string(1000, 'a')));
    ASSERT_TRUE(testsupport::writeFile(dir.file("b.bin"), std::string(500, 'b')));
    mkdir(dir.file("d").c_str(), 0755);
    unziptest::runZip(dir.path(), {"a.zip", "a.bin", "d/", "b.bin"});

    testsupport::ChildResult run = testsupport::runInChild([&] {
        HookRecorder recorder;
        int code = unziptest::unzip({"-l", dir.file("a.zip")}, &recorder.hooks);
        for (const std::string& call : recorder.calls) {
            fprintf(stderr, "%s\n", call.c_str());
        }
        return code;
    });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "");
    // 1000 + 500 bytes from the two files; the entry d/ adds nothing. The exact match also shows
    // that listing makes no begin or end call.
    EXPECT_EQ(run.err, "total 1500\n");
    EXPECT_FALSE(testsupport::fileExists(dir.file("d/a.bin")));
}

TEST(UnzipList, FailuresAreSilentToo) {
    TempDir dir;
    ASSERT_TRUE(testsupport::writeFile(dir.file("not.zip"), "not an archive"));
    const std::pair<std::string, int> cases[] = {{dir.file("none.zip"), 9}, {dir.file("not.zip"), 3}};
    for (const auto& [archive, exitCode] : cases) {
        testsupport::ChildResult run = testsupport::runInChild([&] {
            HookRecorder recorder;
            int code = unziptest::unzip({"-l", archive}, &recorder.hooks);
            // 100 marks an unexpected hook call, and it cannot be confused with the expected codes
            // 9 and 3.
            return recorder.calls.empty() ? code : 100;
        });
        EXPECT_EQ(run.exitCode, exitCode) << archive;
        EXPECT_EQ(run.out + run.err, "") << archive;
    }
}
