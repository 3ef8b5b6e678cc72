/*
 * Checks the XML and the DTD written for a statistics file. The input is built in memory as raw
 * bytes, and the options travel from a parameter block into a property list that the writer reads.
 * Output goes through an NSPR file into a temporary directory and is read back as text.
 */
#include "webcore/pblock.h"
#include "webcore/plist.h"
#include "webcore/stats_xml.h"

#include "support/file_text.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <prio.h>
#include <string>
#include <vector>

namespace {

// Lays out a header, two counters and one thread back to back, and the counts in the header must
// agree with what follows. The text in magic must supply as many bytes as the header's field,
// since that many are copied.
std::vector<unsigned char> statsFile(const char* magic) {
    stats_file_header header{};
    memcpy(header.magic, magic, sizeof header.magic);
    header.counterCount = 2;
    header.threadCount = 1;
    stats_counter counters[2] = {{"requests", 42}, {"a<b&\"c\"", 7}};
    stats_thread thread{3, 1, 9};
    std::vector<unsigned char> bytes(sizeof header + sizeof counters + sizeof thread);
    memcpy(bytes.data(), &header, sizeof header);
    memcpy(bytes.data() + sizeof header, counters, sizeof counters);
    memcpy(bytes.data() + sizeof header + sizeof counters, &thread, sizeof thread);
    return bytes;
}

/// Runs the writer into a fresh file and returns what it wrote; result gets its return value.
std::string writeXml(const std::vector<unsigned char>& stats, const char* thread, const char* dtd, int& result) {
    testsupport::TempDir dir;
    std::string path = dir.file("stats.xml");
    // The file has to exist first, because PR_Open below gets no flag to create it.
    testsupport::writeFile(path, "");
    pblock* block = INTpblock_create(2);
    // A null argument leaves the pair out of the block, so the writer sees no such option.
    if (thread) {
        INTpblock_nvinsert("thread", thread, block);
    }
    if (dtd) {
        INTpblock_nvinsert("dtd", dtd, block);
    }
    PList_t list = param_Add_PBlock(0, 0, block);
    PRFileDesc* file = PR_Open(path.c_str(), PR_RDWR, 0);
    result = write_stats_xml(file, stats.data(), list);
    // Closed before the file is read back; the temporary directory lasts until the function
    // returns.
    PR_Close(file);
    PListDestroy(list);
    INTpblock_free(block);
    return testsupport::readFile(path);
}

}  // namespace

TEST(StatsXml, WritesCountersThreadsAndTheDoctype) {
    int result = 0;
    std::string xml = writeXml(statsFile(STATS_FILE_MAGIC), nullptr, "stats.dtd", result);
    // On success the writer returns the number of bytes it wrote.
    EXPECT_EQ(static_cast<int>(xml.size()), result);
    // The counter name with special characters comes out escaped, and the thread's 3, 1 and 9
    // become id, busy and requests.
    EXPECT_EQ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<!DOCTYPE stats SYSTEM \"stats.dtd\">\n"
              "<stats version=\"1\">\n"
              "  <counter name=\"requests\" value=\"42\"/>\n"
              "  <counter name=\"a&lt;b&amp;&quot;c&quot;\" value=\"7\"/>\n"
              "  <thread id=\"3\" busy=\"1\" requests=\"9\"/>\n"
              "</stats>\n",
              xml);
}

TEST(StatsXml, ThreadDisableLeavesOutThreadsAndNoDtdLeavesOutTheDoctype) {
    int result = 0;
    std::string xml = writeXml(statsFile(STATS_FILE_MAGIC), "disable", "", result);
    EXPECT_GT(result, 0);
    EXPECT_EQ(std::string::npos, xml.find("<thread"));
    EXPECT_EQ(std::string::npos, xml.find("DOCTYPE"));
    EXPECT_NE(std::string::npos, xml.find("<counter name=\"requests\""));
}

TEST(StatsXml, RefusesDataThatIsNoStatisticsFile) {
    int result = 0;
    // Unrecognized data has to be refused before any output, so the file stays empty and the
    // result is negative.
    EXPECT_EQ("", writeXml(statsFile("NOTSTATS"), nullptr, nullptr, result));
    EXPECT_LT(result, 0);
}

TEST(StatsDtd, WritesTheDtdOfTheXml) {
    testsupport::TempDir dir;
    std::string path = dir.file("stats.dtd");
    testsupport::writeFile(path, "");
    PRFileDesc* file = PR_Open(path.c_str(), PR_RDWR, 0);
    int result = write_stats_dtd(file);
    PR_Close(file);
    std::string dtd = testsupport::readFile(path);
    EXPECT_EQ(static_cast<int>(dtd.size()), result);
    // Position 0 means that the DTD starts with this declaration, which lists counters before
    // threads, the order in which the XML writes them.
    EXPECT_EQ(0u, dtd.find("<!ELEMENT stats (counter*, thread*)>\n"));
    EXPECT_NE(std::string::npos, dtd.find("<!ATTLIST thread "));
}
