// The statistics export called directly, as native code that links the library does.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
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
        // A child process turns a SIGBUS, which reading a mapping past the end of its file raises,
        // into a signal the test can check instead of its own end.
        testsupport::ChildResult run = testsupport::runInChild([&] {
            size_t size = 0;
            void* mapped = StatsUtil().openZKTStats(dir.path().c_str(), c.instance, &size);
            // writeStatsXml returns 1 when it has written and 0 when it has refused, so the sum
            // tells the failures apart: 1 for the export alone, 10 for the mapping alone, 11 for
            // both, and 0 when both refuse the file.
            return (mapped ? 10 : 0) + StatsUtil().writeStatsXml(xml.c_str(), c.instance, "stats.dtd", dir.path().c_str());
        });
        EXPECT_EQ(run.signal, 0) << c.instance;
        EXPECT_EQ(run.exitCode, 0) << c.instance;
        EXPECT_EQ(run.out, std::string("Opening statistics file for web server instance ") + c.instance + " failed")
            << c.instance;
        std::string line = "Error accessing " + dir.file(std::string("zktstats.") + c.instance) +
                           " (shorter than its header claims)\n";
        // The error line comes twice, once from each call; the message on standard output comes
        // once, from writeStatsXml.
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
        // The truncation has to come after the opening and before the comparison: with a mapping
        // of the file itself, memcmp would then touch pages past its end.
        if (!stats || truncate(dir.file("zktstats.web1").c_str(), 0) != 0) {
            return 1;
        }
        // The size is compared first, so that memcmp does not run past a shorter mapping; a size
        // that took in the trailing text would fail here too.
        bool same = size == records.size() && memcmp(stats, records.data(), size) == 0;
        munmap(stats, size);
        return same ? 0 : 2;
    });
    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.exitCode, 0) << run.err;
}

/// Makes directories below top until the path has length characters; empty when it cannot.
std::string directoryOfLength(const std::string& top, size_t length) {
    std::string dir = top;
    // Another level needs two characters, the slash and a name. From a top of 20 characters to
    // 967, the names take 200 four times, which makes 824, and then 142.
    while (dir.size() + 1 < length) {
        size_t name = std::min<size_t>(200, length - dir.size() - 1);
        // Leave no single character, which a "/" alone would take.
        if (length - dir.size() - 1 - name == 1) {
            // This happens with 202 characters to go: a name of 200 would leave one, so 199 is
            // taken and the next round adds "/d".
            --name;
        }
        dir += "/" + std::string(name, 'd');
        if (mkdir(dir.c_str(), 0755) != 0) {
            return "";
        }
    }
    return dir.size() == length ? dir : "";
}

TEST(StatsUtil, APathLongerThan1023CharactersIsRefusedNotCut) {
    testsupport::TempDir top;
    setenv("QRTH_SERVER_HOME", top.path().c_str(), 1);
    const std::string xml = top.file("stats.xml");
    // "<dir>/zktstats.<instance>" takes 1023 characters with the shorter name, 1024 with the longer.
    const std::string dir = directoryOfLength(top.path(), 967);
    // Stops here on an empty result, which would put the files below in the root directory.
    ASSERT_EQ(dir.size(), 967u);
    // 967 for the directory, 10 for "/zktstats." and 46 for the instance make 1023.
    const std::string shorter(46, 'w');
    const std::string longer = shorter + "x";
    // The file exists for the shorter name alone. The longer path cut to 1023 characters would be
    // this very path, and the export would succeed with another instance's statistics.
    ASSERT_TRUE(testsupport::writeFile(dir + "/zktstats." + shorter, statsHeader(0, 0)));
    const struct {
        std::string instance;
        int written;
        std::string out;
        std::string err;
    } cases[] = {
        {shorter, 1, "", ""},
        {longer, 0, "Opening statistics file for web server instance " + longer + " failed",
         "Error accessing " + dir + "/zktstats." + longer + " (File name too long)\n"},
    };
    for (const auto& c : cases) {
        // Written anew for each case, since a successful export replaces it.
        ASSERT_TRUE(testsupport::writeFile(xml, "old"));
        testsupport::ChildResult run = testsupport::runInChild([&] {
            return StatsUtil().writeStatsXml(xml.c_str(), c.instance.c_str(), "stats.dtd", dir.c_str());
        });
        EXPECT_EQ(run.exitCode, c.written) << c.instance.size();
        EXPECT_EQ(run.out, c.out) << c.instance.size();
        EXPECT_EQ(run.err, c.err) << c.instance.size();
        // Holds in both directions: a refusal leaves the old text, and a success must have changed
        // it.
        EXPECT_EQ(testsupport::readFile(xml) == "old", c.written == 0) << c.instance.size();
    }
}

}  // namespace
