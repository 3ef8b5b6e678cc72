// StatsUtil.writeStatsXml from a real JVM on statistics and XML files that are
// not plain files, or that the web server changes while they are read.
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "jvm_driver.h"
#include "stats_header.h"
#include "support/child_process.h"
#include "support/file_text.h"
#include "support/isolation.h"
#include "support/temp_dir.h"
#include "webcore/stats_xml.h"

namespace {

using testsupport::writeFile;

/// A statistics file with as many counters as the writer takes: its XML
/// fills more than a pipe holds.
std::string manyCounters() {
    // The header is followed directly by the counter records, with no thread records. Counter i is
    // named "counter" plus i and has the value i, so finding counter4095 with value 4095 in the
    // XML shows that the last record was read.
    stats_file_header header{};
    memcpy(header.magic, STATS_FILE_MAGIC, sizeof header.magic);
    header.counterCount = 4096;
    std::string bytes(reinterpret_cast<const char*>(&header), sizeof header);
    for (uint32_t i = 0; i < header.counterCount; ++i) {
        stats_counter counter{};
        snprintf(counter.name, sizeof counter.name, "counter%u", i);
        counter.value = i;
        bytes.append(reinterpret_cast<const char*>(&counter), sizeof counter);
    }
    return bytes;
}

class JniStatsFile : public ::testing::Test {
protected:
    // The variable is set in the test's own process, and the JVM inherits it.
    void SetUp() override { setenv("QRTH_SERVER_HOME", dir_.path().c_str(), 1); }

    // One driver line, with tabs between the arguments. The instance selects the statistics file:
    // "web1" reads zktstats.web1 in dir_.
    std::string xmlCall(const std::string& xml, const char* instance) const {
        return "writeStatsXml\t" + xml + "\t" + instance + "\tstats.dtd\t" + dir_.path() + "\n";
    }

    testsupport::TempDir dir_;
};

// One JVM makes four calls: a FIFO as the statistics file, as the XML file and as the DTD, then a
// call with plain files only. The last one must succeed, which shows that the refusals before it
// left the native code working.
TEST_F(JniStatsFile, AFifoIsRefusedWithoutWaitingForAWriterOrReader) {
    ASSERT_TRUE(writeFile(dir_.file("zktstats.web1"), manyCounters()));
    ASSERT_TRUE(writeFile(dir_.file("stats.xml"), "old"));
    for (const char* fifo : {"zktstats.fifo", "fifo.xml", "fifo.dtd"}) {
        ASSERT_EQ(mkfifo(dir_.file(fifo).c_str(), 0600), 0) << fifo;
    }
    JvmRun run = runJava(xmlCall(dir_.file("stats.xml"), "fifo") + xmlCall(dir_.file("fifo.xml"), "web1") +
                             "writeStatsDtd\t" + dir_.file("fifo.dtd") + "\n" +
                             xmlCall(dir_.file("stats.xml"), "web1"),
                         SECONDS_FOR_A_FEW_CALLS);
    EXPECT_EQ(run.exitCode, 0) << "killed after " << SECONDS_FOR_A_FEW_CALLS << " s?\n" << run.err;
    EXPECT_EQ(run.out, "Opening statistics file for web server instance fifo failed=false\n"
                       "Could not open file " + dir_.file("fifo.xml") + " for read/write=false\n"
                       "Could not open file " + dir_.file("fifo.dtd") + " for read/write=false\n"
                       "=true\n");
    // Only the FIFO read as statistics is reported on standard error; the two output FIFOs are
    // named in the returned message alone.
    EXPECT_EQ(run.err, "Error accessing " + dir_.file("zktstats.fifo") + " (not a regular file)\n");
    // The first call left "old" in place or not, but the fourth must have replaced it with the
    // complete XML.
    EXPECT_NE(testsupport::readFile(dir_.file("stats.xml")).find("<counter name=\"counter4095\" value=\"4095\"/>"),
              std::string::npos);
    expectNoJniWarnings(run);
}

/// Writes to the file until the file system holding it is full; false when it cannot.
bool fillUp(const std::string& path) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    const std::string block(4096, 'x');
    // A short write still returns a positive count, so the loop goes on until a write fails.
    while (fd >= 0 && write(fd, block.data(), block.size()) > 0) {
    }
    // errno is read before close, which could change it. Another failure than ENOSPC does not
    // count as full.
    bool full = fd >= 0 && errno == ENOSPC;
    close(fd);
    return full;
}

TEST_F(JniStatsFile, NeitherTheDtdNorTheXmlIsReportedAsWrittenOnAFullFileSystem) {
    // The statistics stay in dir_, outside the small file system, so reading them works and only
    // the output runs out of room.
    ASSERT_TRUE(writeFile(dir_.file("zktstats.web1"), manyCounters()));
    testsupport::TempDir full;
    const std::string dtd = full.file("stats.dtd");
    const std::string xml = full.file("stats.xml");
    // The small file system lives in a mount namespace of a child, which runs the JVM there.
    testsupport::ChildResult child = testsupport::runInChild([&] {
        // Exit code 77 tells the parent that mounting is not possible here, which skips the test;
        // 1 means that the setup failed after the mount.
        if (!testsupport::enterPrivateMountNamespace() || !testsupport::mountTmpfs(full.path(), "size=16k")) {
            return 77;
        }
        // Both output files are created while there is room. The filler then takes the rest, so
        // nothing is left for their content.
        if (!writeFile(dtd, "") || !writeFile(xml, "") || !fillUp(full.file("filler"))) {
            return 1;
        }
        JvmRun run = runJava("writeStatsDtd\t" + dtd + "\n" + xmlCall(xml, "web1"), SECONDS_FOR_A_FEW_CALLS);
        // The JVM's output is passed on through the child's own streams, where the parent compares
        // it.
        printf("%s", run.out.c_str());
        fprintf(stderr, "%s", run.err.c_str());
        return run.exitCode;
    });
    if (child.exitCode == 77) {
        GTEST_SKIP() << "this machine lets no test mount a file system";
    }
    EXPECT_EQ(child.exitCode, 0) << child.err;
    // One =false for the DTD and one for the XML: a write that fails must not be answered with
    // =true.
    EXPECT_EQ(child.out, "=false\n=false\n");
    EXPECT_EQ(child.err, "");
}

// The refusal must come before the XML file is touched, so "old" is still in it afterwards.
TEST_F(JniStatsFile, AnEmptyFileIsRefusedForBeingEmpty) {
    ASSERT_TRUE(writeFile(dir_.file("zktstats.empty"), ""));
    ASSERT_TRUE(writeFile(dir_.file("stats.xml"), "old"));
    JvmRun run = runJava(xmlCall(dir_.file("stats.xml"), "empty"));
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "Opening statistics file for web server instance empty failed=false\n");
    EXPECT_EQ(run.err, "Error accessing " + dir_.file("zktstats.empty") + " (empty)\n");
    EXPECT_EQ(testsupport::readFile(dir_.file("stats.xml")), "old");
    expectNoJniWarnings(run);
}

TEST_F(JniStatsFile, OnlyTheRecordsTheHeaderCountsAreRead) {
    // Sparse files far larger than the statistics they start with: one whose
    // records lie within it, one whose header claims more than it holds.
    constexpr off_t fileSize = off_t{2} << 30;
    std::string claimsTooMuch = manyCounters();
    const uint32_t tooMany = UINT32_MAX;
    // The count is overwritten in place with the same number of bytes, so the records behind the
    // header do not move.
    claimsTooMuch.replace(offsetof(stats_file_header, counterCount), sizeof tooMany,
                          reinterpret_cast<const char*>(&tooMany), sizeof tooMany);
    const struct {
        const char* instance;
        std::string start;
    } files[] = {{"web1", manyCounters()}, {"hostile", claimsTooMuch}};
    for (const auto& f : files) {
        const std::string path = dir_.file(std::string("zktstats.") + f.instance);
        ASSERT_TRUE(writeFile(path, f.start));
        // truncate extends the file with a hole, which reads as zeros and takes up hardly any disk
        // space.
        ASSERT_EQ(truncate(path.c_str(), fileSize), 0) << path;
    }
    ASSERT_TRUE(writeFile(dir_.file("stats.xml"), "old"));
    // Both calls name the same stats.xml. The second is refused, so the file must still hold the
    // XML that the first one wrote.
    JvmRun run = runJava(xmlCall(dir_.file("stats.xml"), "web1") + xmlCall(dir_.file("stats.xml"), "hostile"));
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "=true\nOpening statistics file for web server instance hostile failed=false\n");
    EXPECT_EQ(run.err, "Error accessing " + dir_.file("zktstats.hostile") + " (shorter than its header claims)\n");
    EXPECT_NE(testsupport::readFile(dir_.file("stats.xml")).find("<counter name=\"counter4095\" value=\"4095\"/>"),
              std::string::npos);
    // A quarter of 2 GB is 536870912 bytes, or 524288 KB. A reader that loaded the whole file into
    // memory would go over it.
    EXPECT_LT(run.peakRssKb * 1024, fileSize / 4);
    expectNoJniWarnings(run);
}

// Every file here is long enough for the records its header claims, so the length check cannot be
// what refuses it. Only the bounds of 4096 counters and 65536 threads decide, and one more of
// either is too many.
TEST_F(JniStatsFile, AHeaderCountingMoreRecordsThanTheWriterTakesIsRefusedBeforeTheyAreRead) {
    constexpr off_t sparseSize = off_t{2} << 30;
    const struct {
        const char* instance;
        uint32_t counters;
        uint32_t threads;
        off_t size;  ///< 0: just the header and its records
        bool accepted;
    } files[] = {
        {"at-the-bounds", 4096, 65536, 0, true},
        {"one-counter-more", 4097, 0, 0, false},
        {"one-thread-more", 0, 65537, 0, false},
        // 1.9 GB of records that lie within the file.
        {"sparse", 33554432, 0, sparseSize, false},
    };
    std::string calls;
    std::string out;
    std::string err;
    for (const auto& f : files) {
        const std::string path = dir_.file(std::string("zktstats.") + f.instance);
        // The exact length of a header with its records; off_t keeps the sum from overflowing 32
        // bits for the sparse case.
        const off_t records = sizeof(stats_file_header) + off_t{f.counters} * sizeof(stats_counter) +
                              off_t{f.threads} * sizeof(stats_thread);
        ASSERT_TRUE(writeFile(path, statsHeader(f.counters, f.threads)));
        // Only the header is written; the records are the zeros that truncate adds.
        ASSERT_EQ(truncate(path.c_str(), f.size ? f.size : records), 0) << path;
        // Calls and expected texts grow in the same order, so the output of the single run can be
        // compared as a whole.
        calls += xmlCall(dir_.file("stats.xml"), f.instance);
        if (f.accepted) {
            out += "=true\n";
        } else {
            out += std::string("Opening statistics file for web server instance ") + f.instance + " failed=false\n";
            err += "Error accessing " + path + " (counts more records than the writer takes)\n";
        }
    }
    ASSERT_TRUE(writeFile(dir_.file("stats.xml"), "old"));
    JvmRun run = runJava(calls);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, out);
    EXPECT_EQ(run.err, err);
    EXPECT_LT(run.peakRssKb * 1024, sparseSize / 4);
    expectNoJniWarnings(run);
}

/// Truncates the statistics file and writes it again, over and over, as a web
/// server that rewrites it in place; stops after a while when nobody stops it.
pid_t startRewriting(const std::string& path, const std::string& bytes) {
    // The parent gets the child's pid, or -1 when fork fails, and the caller has to check it.
    pid_t pid = fork();
    if (pid != 0) {
        return pid;
    }
    int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    for (time_t end = time(nullptr) + 300; fd >= 0 && time(nullptr) < end;) {
        // A reader can meet the file empty, half written, cut to a third or whole. Cutting matters
        // most for a reader that maps the file: touching a page beyond the new end raises SIGBUS.
        if (ftruncate(fd, 0) != 0) {
            break;
        }
        usleep(200);
        if (pwrite(fd, bytes.data(), bytes.size() / 2, 0) < 0 || ftruncate(fd, bytes.size() / 3) != 0 ||
            pwrite(fd, bytes.data(), bytes.size(), 0) < 0) {
            break;
        }
        usleep(200);
    }
    // _exit keeps the child from running the exit handlers and flushing the stdio buffers it
    // copied from the test process.
    _exit(0);
}

TEST_F(JniStatsFile, AFileRewrittenWhileItIsReadGivesAnAnswerNotACrash) {
    const std::string stats = manyCounters();
    ASSERT_TRUE(writeFile(dir_.file("zktstats.web1"), stats));
    ASSERT_TRUE(writeFile(dir_.file("stats.xml"), "old"));
    constexpr int calls = 300;
    std::string input;
    for (int i = 0; i < calls; ++i) {
        input += xmlCall(dir_.file("stats.xml"), "web1");
    }
    pid_t writer = startRewriting(dir_.file("zktstats.web1"), stats);
    ASSERT_GT(writer, 0);
    JvmRun run = runJava(input);
    // The writer is stopped and reaped before the checks, so it neither outlives the test nor
    // works on a directory that is being removed.
    kill(writer, SIGKILL);
    waitpid(writer, nullptr, 0);
    EXPECT_EQ(run.exitCode, 0) << run.err.substr(0, 2000);
    // Each call wrote the XML of a whole snapshot, or refused a short one.
    int answers = 0;
    const std::string refused = "Opening statistics file for web server instance web1 failed=false\n";
    // Walks through the output one answer at a time, moving on by the length of the answer
    // matched. Text that is neither answer ends the loop without being counted. Standard error is
    // not compared, since the reason for a refusal depends on the moment of reading.
    for (size_t at = 0; at < run.out.size(); ++answers) {
        if (run.out.compare(at, 6, "=true\n") == 0) {
            at += 6;
        } else if (run.out.compare(at, refused.size(), refused) == 0) {
            at += refused.size();
        } else {
            ADD_FAILURE() << "unexpected output at " << at << ": " << run.out.substr(at, 200);
            break;
        }
    }
    EXPECT_EQ(answers, calls);
    expectNoJniWarnings(run);
}

}  // namespace
