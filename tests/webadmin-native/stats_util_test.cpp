// The statistics export called directly, as native code that links the library does.
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "stats_header.h"
#include "support/child_process.h"
#include "support/file_text.h"
#include "support/temp_dir.h"
#include "webadmin-native/stats_util.h"
#include "webcore/stats_xml.h"

namespace {

TEST(StatsUtil, AFileShorterThanItsHeaderClaimsIsAnErrorNotACrash) {
    testsupport::TempDir dir;
    setenv("QRTH_SERVER_HOME", dir.path().c_str(), 1);
    const std::string xml = dir.file("stats.xml");
    ASSERT_TRUE(testsupport::writeFile(xml, "old"));
    const struct {
        const char* instance;
        std::string bytes;
    } cases[] = {
        {"claims-4096-counters", statsHeader(4096, 0)},
        {"claims-a-million-counters", statsHeader(1u << 20, 0)},
        {"claims-one-thread", statsHeader(0, 1)},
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
    const std::string records = statsHeader(0, 1024) + std::string(1024 * sizeof(stats_thread), 'r');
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
