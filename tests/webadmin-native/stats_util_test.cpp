// The statistics export called directly, as native code that links the library does.
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/child_process.h"
#include "support/file_text.h"
#include "support/temp_dir.h"
#include "webadmin-native/stats_util.h"
#include "webcore/stats_xml.h"

namespace {

/// A header that claims the counts, with nothing after it.
std::string headerOnly(uint32_t counters, uint32_t threads) {
    stats_file_header header{};
    memcpy(header.magic, STATS_FILE_MAGIC, sizeof header.magic);
    header.counterCount = counters;
    header.threadCount = threads;
    return std::string(reinterpret_cast<const char*>(&header), sizeof header);
}

TEST(StatsUtil, AFileShorterThanItsHeaderClaimsIsAnErrorNotACrash) {
    testsupport::TempDir dir;
    setenv("QRTH_SERVER_HOME", dir.path().c_str(), 1);
    const std::string xml = dir.file("stats.xml");
    ASSERT_TRUE(testsupport::writeFile(xml, "old"));
    const struct {
        const char* instance;
        std::string bytes;
    } cases[] = {
        {"claims-4096-counters", headerOnly(4096, 0)},
        {"claims-a-million-counters", headerOnly(1u << 20, 0)},
        {"claims-one-thread", headerOnly(0, 1)},
        {"magic-only", std::string(STATS_FILE_MAGIC)},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(testsupport::writeFile(dir.file(std::string("zktstats.") + c.instance), c.bytes));
        testsupport::ChildResult run = testsupport::runInChild([&] {
            size_t size = 0;
            void* mapped = StatsUtil().openZKTStats(dir.path().c_str(), c.instance, &size);
            return (mapped ? 10 : 0) + StatsUtil().writeStatsXml(xml.c_str(), c.instance, "stats.dtd", dir.path().c_str());
        });
        EXPECT_EQ(run.signal, 0) << c.instance;
        EXPECT_EQ(run.exitCode, 0) << c.instance;
        EXPECT_EQ(run.out, std::string("Opening statistics file for web server instance ") + c.instance + " failed")
            << c.instance;
        std::string line = "Error accessing " + dir.file(std::string("zktstats.") + c.instance) +
                           " (shorter than its header claims)\n";
        EXPECT_EQ(run.err, line + line) << c.instance;
        EXPECT_EQ(testsupport::readFile(xml), "old") << c.instance;
    }
}

TEST(StatsUtil, TheStatisticsAreACopyOfTheRecordsThatALaterTruncationLeavesWhole) {
    testsupport::TempDir dir;
    const std::string records = headerOnly(0, 1024) + std::string(1024 * sizeof(stats_thread), 'r');
    ASSERT_TRUE(testsupport::writeFile(dir.file("zktstats.web1"), records + "what follows the records"));
    testsupport::ChildResult run = testsupport::runInChild([&] {
        size_t size = 0;
        void* stats = StatsUtil().openZKTStats(dir.path().c_str(), "web1", &size);
        if (!stats || truncate(dir.file("zktstats.web1").c_str(), 0) != 0) {
            return 1;
        }
        bool same = size == records.size() && memcmp(stats, records.data(), size) == 0;
        munmap(stats, size);
        return same ? 0 : 2;
    });
    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.exitCode, 0) << run.err;
}

}  // namespace
