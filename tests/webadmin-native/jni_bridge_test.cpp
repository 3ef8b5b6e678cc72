// Every native method called from a real JVM (run with -Xcheck:jni) through
// Java classes of the administration server's packages.
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "cron_fixture.h"
#include "jvm_driver.h"
#include "support/child_process.h"
#include "webcore/stats_xml.h"

namespace {

using testsupport::readFile;
using testsupport::writeFile;

// Each test prepares files in the temporary directory, passes runJava() a text with one call per
// line and compares what the JVM printed. Fields are separated by tabs and "<null>" stands for a
// Java null. A result is printed after "=", and a method without a result prints "=done".
class JniBridge : public CronFixture {};

TEST_F(JniBridge, UsersAndGroups) {
    // Null, unknown and empty names all answer false; none of them may end the JVM or raise an
    // exception.
    JvmRun run = runJava(
        "validateUser\troot\nvalidateUser\tno-such-user-here\nvalidateUser\t<null>\n"
        "validateGroup\tnogroup\nvalidateGroup\tno-such-group-here\nvalidateGroup\t<null>\n"
        "validateUser\t\n");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "=true\n=false\n=false\n=true\n=false\n=false\n=false\n");
    expectNoJniWarnings(run);
}

TEST_F(JniBridge, ShellExpressionMatch) {
    // A null on either side is no match, even against the pattern "*".
    JvmRun run = runJava(
        "match\tindex.html\t*.html\nmatch\tindex.htm\t*.html\nmatch\tdoc\t(doc|pdf)\n"
        "match\t<null>\t*\nmatch\tx\t<null>\nmatch\tcaf\xC3\xA9\tcaf?\n");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // The matcher works on bytes: one accented letter is two of them.
    EXPECT_EQ(run.out, "=true\n=false\n=true\n=false\n=false\n=false\n");
    expectNoJniWarnings(run);
}

TEST_F(JniBridge, ChangeOwnerGivesTheTreeAway) {
    // Without root a change of owner would be refused by the system, and the checks below would
    // say nothing about the library.
    if (geteuid() != 0) {
        GTEST_SKIP() << "ownership changes need root";
    }
    std::string tree = dir_.file("tree");
    ASSERT_EQ(mkdir(tree.c_str(), 0755), 0);
    ASSERT_TRUE(writeFile(tree + "/file", "x"));
    // All three calls print "=done", with a null user and an unknown user too. Whether anything
    // happened can be seen only from the owners on disk.
    JvmRun run = runJava("changeOwner\tnobody\t" + tree + "\nchangeOwner\t<null>\t" + dir_.path() +
                         "\nchangeOwner\tno-such-user-here\t" + tree + "\n");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "=done\n=done\n=done\n");
    struct stat status;
    ASSERT_EQ(stat((tree + "/file").c_str(), &status), 0);
    // The id expected for nobody. The later call with an unknown user named the same tree and must
    // not have changed it again.
    EXPECT_EQ(status.st_uid, 65534u);
    // The target of the call with a null user still belongs to root.
    ASSERT_EQ(stat(dir_.path().c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, 0u);
    expectNoJniWarnings(run);
}

TEST_F(JniBridge, ChangeOwnerLeavesWhatLiesOutsideTheTree) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "ownership changes need root";
    }
    // A tree named through a linked parent, and a tree holding a second name of an outside file.
    ASSERT_EQ(mkdir(dir_.file("real").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(dir_.file("real/tree").c_str(), 0755), 0);
    ASSERT_TRUE(writeFile(dir_.file("real/tree/file"), "x"));
    // link/tree names the same directory as real/tree, but through a parent that is a symbolic
    // link. Such a path is left alone entirely.
    ASSERT_EQ(symlink(dir_.file("real").c_str(), dir_.file("link").c_str()), 0);
    ASSERT_EQ(mkdir(dir_.file("tree").c_str(), 0755), 0);
    ASSERT_TRUE(writeFile(dir_.file("secret"), "x"));
    // secret and tree/hard are one inode, so changing the owner of the name inside the tree would
    // also give away the file outside it.
    ASSERT_EQ(link(dir_.file("secret").c_str(), dir_.file("tree/hard").c_str()), 0);
    JvmRun run = runJava("changeOwner\tnobody\t" + dir_.file("link/tree") + "\nchangeOwner\tnobody\t" +
                         dir_.file("tree") + "\n");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "=done\n=done\n");
    struct stat status;
    // lstat() looks at the entries themselves. If the hard link had been followed, secret would
    // show the new owner here.
    for (const char* outside : {"real/tree", "real/tree/file", "secret"}) {
        ASSERT_EQ(lstat(dir_.file(outside).c_str(), &status), 0) << outside;
        EXPECT_EQ(status.st_uid, 0u) << outside;
    }
    // The directory itself does change hands, which shows that the second call ran and skipped
    // just the linked file.
    ASSERT_EQ(lstat(dir_.file("tree").c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, 65534u);
    expectNoJniWarnings(run);
}

TEST_F(JniBridge, LockLines) {
    // Taken before the database is written, so that elapsed covers the whole run of the JVM.
    const long now = static_cast<long>(time(nullptr));
    const std::string db = dir_.file("locks.db");
    ASSERT_TRUE(writeFile(db, "# lock database\n"
                              "/dav/a\t0\t0\t00112233445566778899aabbccddeeff\talice\n"
                              "/dav/a\t1\t" + std::to_string(now + 3600) + "\t\n"
                              "/dav/a\t2\t" + std::to_string(now - 5) + "\tffeeddccbbaa99887766554433221100\tbob smith\n"
                              "/dav/a/child\t0\t0\t\tcarol\n"
                              "/dav/caf\xC3\xA9\t0\t0\t\t\xE9v\xC3\xA9\n"));
    // The first call prints three lines, the next three print one "=null" each and the last prints
    // one line, seven in all.
    JvmRun run = runJava("getNativeLockInfo\t" + db + "\t/dav/a\n" +
                         "getNativeLockInfo\t" + db + "\t/dav/none\n" +
                         "getNativeLockInfo\t<null>\t/dav/a\n" +
                         "getNativeLockInfo\t" + dir_.file("missing.db") + "\t/dav/a\n" +
                         "getNativeLockInfo\t" + db + "\t/dav/caf\xC3\xA9\n");
    // However long the JVM took to start, the clock moved on by at most this much.
    const long elapsed = static_cast<long>(time(nullptr)) - now;
    EXPECT_EQ(run.exitCode, 0) << run.err;
    std::vector<std::string> lines;
    for (size_t start = 0; start < run.out.size();) {
        size_t end = run.out.find('\n', start);
        lines.push_back(run.out.substr(start, end - start));
        start = end + 1;
    }
    ASSERT_EQ(lines.size(), 7u) << run.out;
    EXPECT_EQ(lines[0],
              "=url=/dav/a|owner=alice|lockscope=Exclusive|timeout=DOES NOT EXPIRE|"
              "opaquelocktoken=00112233-4455-6677-8899-aabbccddeeff");
    // The clock moves on between writing the database and reading it.
    for (const char* prefix : {"=url=/dav/a|owner=-|lockscope=Exclusive|timeout=",
                                      "=url=/dav/a|owner=bob smith|lockscope=Shared|timeout="}) {
        bool found = false;
        // The two rows after the first are looked for in either position; the checks further down
        // then rely on the order of the file.
        for (size_t i = 1; i <= 2; ++i) {
            if (lines[i].rfind(prefix, 0) == 0) {
                found = true;
            }
        }
        EXPECT_TRUE(found) << prefix;
    }
    // The 8 is the length of "timeout=". The conversion stops at the bar that follows the number.
    long left = std::stol(lines[1].substr(lines[1].find("timeout=") + 8));
    // The lock ends 3600 seconds after now, and the library reads the clock at some moment during
    // the run. With 2 seconds elapsed, 3597 to 3600 is accepted; the extra second allows for
    // rounding to whole seconds.
    EXPECT_GE(left, 3600 - elapsed - 1);
    EXPECT_LE(left, 3600);
    // The 17 is the length of "|opaquelocktoken=". A row without a token has to end right there,
    // with the field present but empty.
    EXPECT_TRUE(lines[1].size() >= 17 && lines[1].substr(lines[1].size() - 17) == "|opaquelocktoken=") << lines[1];
    long expired = std::stol(lines[2].substr(lines[2].find("timeout=") + 8));
    // The lock had ended 5 seconds before now, so the value can only be -5 or lower as time
    // passes.
    EXPECT_LE(expired, -5);
    EXPECT_GE(expired, -5 - elapsed - 1);
    EXPECT_EQ(lines[2].substr(lines[2].find("|opaquelocktoken=")),
              "|opaquelocktoken=ffeeddcc-bbaa-9988-7766-554433221100");
    EXPECT_EQ(lines[3], "=null");
    EXPECT_EQ(lines[4], "=null");
    EXPECT_EQ(lines[5], "=null");
    // A byte of the database outside valid UTF-8 reaches Java as "%XX".
    EXPECT_EQ(lines[6], "=url=/dav/caf\xC3\xA9|owner=%E9v\xC3\xA9|lockscope=Exclusive|"
                        "timeout=DOES NOT EXPIRE|opaquelocktoken=");
    // Compares what was printed before the first "Error getting" message, which belongs to the
    // call with a null database. The call for /dav/none comes earlier and has to be the sole
    // source of this part.
    EXPECT_EQ(run.err.substr(0, run.err.find("Error getting")),
              "No lock information available against LockDB : " + db + " and URL : /dav/none\n"
              "Could not get Lock Info for the url: /dav/none\n");
    EXPECT_NE(run.err.find("Error getting direct lock info for URI : /dav/a as lock-db path : (null) or uri is "
                           "invalid\nCould not get Lock Info for the url: /dav/a\n"),
              std::string::npos);
    // Comes from the missing database file. Just the prefix is checked, as the rest names the path
    // and the reason.
    EXPECT_NE(run.err.find("LOCK DB ERROR : "), std::string::npos);
    expectNoJniWarnings(run);
}

// Carries the escaping of the lock lines through the JVM: a carriage return or an escape character
// in an owner must not break or alter the printed line, and "eve|x" must stay distinct from an
// owner that already contains "%7C".
TEST_F(JniBridge, LockLinesOfAwkwardOwnersStayApart) {
    const struct {
        const char* owner;
        const char* written;
    } cases[] = {
        {"eve|x", "eve%7Cx"},
        {"eve%7Cx", "eve%257Cx"},
        {"a\rb", "a%0Db"},
        {"a\x1b[2Jb", "a%1B[2Jb"},
        {"a\x7f" "b", "a%7Fb"},
    };
    std::string database;
    std::string expected;
    for (const auto& c : cases) {
        // All rows share one URL, so a single call returns them together, in the order of the
        // file.
        database += std::string("/dav/e\t0\t0\t\t") + c.owner + "\n";
        expected += std::string("=url=/dav/e|owner=") + c.written +
                    "|lockscope=Exclusive|timeout=DOES NOT EXPIRE|opaquelocktoken=\n";
    }
    const std::string db = dir_.file("locks.db");
    ASSERT_TRUE(writeFile(db, database));
    JvmRun run = runJava("getNativeLockInfo\t" + db + "\t/dav/e\n");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, expected);
    expectNoJniWarnings(run);
}

TEST_F(JniBridge, ExpireLocksAndManyThreads) {
    const std::string db = dir_.file("locks.db");
    ASSERT_TRUE(writeFile(db, "/dav/a\t0\t0\t00112233445566778899aabbccddeeff\talice\n"
                              "/dav/a\t1\t0\t\n"
                              "/dav/b\t0\t0\t\tbob\n"));
    // Eight threads make the same request, and "=same" reports that their answers agreed. The
    // first expireLock names a token, written with dashes although the database holds it without,
    // and removes just alice's lock. The second passes null and removes what is left of /dav/a.
    JvmRun run = runJava("parallel\t8\tgetNativeLockInfo\t" + db + "\t/dav/a\n"
                         "expireLock\t" + db + "\t/dav/a\t00112233-4455-6677-8899-aabbccddeeff\n"
                         "getNativeLockInfo\t" + db + "\t/dav/a\n"
                         "expireLock\t" + db + "\t/dav/a\t<null>\n"
                         "expireLock\t<null>\t/dav/a\t<null>\n");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "=same\n=true\n"
                       "=url=/dav/a|owner=-|lockscope=Exclusive|timeout=DOES NOT EXPIRE|opaquelocktoken=\n"
                       "=true\n=false\n");
    // The entire error output: only the call with a null database complains, and the successful
    // ones print nothing.
    EXPECT_EQ(run.err, "LOCK_DB_CLEAR, ERROR : invalid LockDB (null) or Url /dav/a\n");
    // Two clearings of /dav/a leave the lock of another URL byte for byte as it was.
    EXPECT_EQ(readFile(db), "/dav/b\t0\t0\t\tbob\n");
    expectNoJniWarnings(run);
}

// The URL has to cross from Java as ordinary UTF-8. JNI's modified form writes each half of a
// surrogate pair as three bytes, which would not match the four bytes in the database, so the lock
// could be neither found nor cleared.
TEST_F(JniBridge, LocksOfUrlsBeyondSixteenBitsAndOwnersBeyondUtf8) {
    const std::string db = dir_.file("locks.db");
    const std::string grinning = "/x\xF0\x9F\x98\x80";  // U+1F600, a surrogate pair in Java
    ASSERT_TRUE(writeFile(db, grinning + "\t0\t0\t\tcaf\xE9\n" + grinning + "\t0\t0\t\tcaf\xE8\n"
                              "/dav/b\t0\t0\t\tbob\n"));
    JvmRun run = runJava("getNativeLockInfo\t" + db + "\t" + grinning + "\n"
                         "expireLock\t" + db + "\t" + grinning + "\t<null>\n"
                         "getNativeLockInfo\t" + db + "\t" + grinning + "\n");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // Owners caf\xE9 and caf\xE8 are both invalid UTF-8. Replacing the bad byte by one common
    // character would make the two lines equal; as %E9 and %E8 they stay apart.
    EXPECT_EQ(run.out, "=url=" + grinning + "|owner=caf%E9|lockscope=Exclusive|timeout=DOES NOT EXPIRE|opaquelocktoken=\n"
                       "=url=" + grinning + "|owner=caf%E8|lockscope=Exclusive|timeout=DOES NOT EXPIRE|opaquelocktoken=\n"
                       "=true\n=null\n");
    EXPECT_EQ(readFile(db), "/dav/b\t0\t0\t\tbob\n");
    expectNoJniWarnings(run);
}

TEST_F(JniBridge, StringsWithoutAUtf8FormNameNothing) {
    const std::string db = dir_.file("locks.db");
    ASSERT_TRUE(writeFile(db, "/dav/b\t0\t0\t\tbob\n"));
    // A lone surrogate, and U+0000 which would cut the text short.
    JvmRun run = runJava("match\ta\\uD800\ta*\n"
                         "match\ta\\uDC00b\ta*\n"
                         "expireLock\t" + db + "\t/dav/b\\u0000x\t<null>\n"
                         "getNativeLockInfo\t" + db + "\t/dav/b\\u0000\n"
                         "match\ta\\uD83D\\uDE00\ta????\n");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // The matcher works on bytes: U+1F600 is four of them.
    EXPECT_EQ(run.out, "=false\n=false\n=false\n=null\n=true\n");
    // Cut at U+0000, the URL of the expireLock call would read /dav/b and bob's lock would be
    // gone.
    EXPECT_EQ(readFile(db), "/dav/b\t0\t0\t\tbob\n");
    expectNoJniWarnings(run);
}

/// A statistics file with two counters and a thread.
std::string statsBytes() {
    // Zeroed first, so fields that are not set below have a known value. The result is the memory
    // image of the header, then the counters, then the thread, which works because the reader is
    // built from the same struct definitions.
    stats_file_header header{};
    memcpy(header.magic, STATS_FILE_MAGIC, sizeof header.magic);
    // Both counts must agree with the records appended below, or the file would be refused as
    // shorter than its header claims.
    header.counterCount = 2;
    header.threadCount = 1;
    stats_counter counters[2] = {{"requests", 42}, {"errors", 3}};
    stats_thread thread{1, 0, 42};
    std::string bytes(reinterpret_cast<const char*>(&header), sizeof header);
    bytes.append(reinterpret_cast<const char*>(counters), sizeof counters);
    bytes.append(reinterpret_cast<const char*>(&thread), sizeof thread);
    return bytes;
}

TEST_F(JniBridge, StatisticsXmlAndDtd) {
    // Set before runJava(), because the JVM inherits the environment of this process.
    setenv("QRTH_SERVER_HOME", dir_.path().c_str(), 1);
    ASSERT_TRUE(writeFile(dir_.file("zktstats.web1"), statsBytes()));
    ASSERT_TRUE(writeFile(dir_.file("zktstats.empty"), ""));
    const std::string xml = dir_.file("stats.xml");
    const std::string dtd = dir_.file("stats.dtd");
    // Longer than the new document, so leftovers of the old content would be visible if the file
    // were overwritten without being cut.
    ASSERT_TRUE(writeFile(xml, std::string(5000, 'S')));
    ASSERT_TRUE(writeFile(dtd, std::string(5000, 'D')));
    // Six calls: two that succeed, two whose target does not exist, one whose statistics file is
    // empty and one without a target path. A missing target is reported and not created.
    JvmRun run = runJava("writeStatsXml\t" + xml + "\tweb1\tstats.dtd\t" + dir_.path() + "\n" +
                         "writeStatsDtd\t" + dtd + "\n" +
                         "writeStatsXml\t" + dir_.file("missing.xml") + "\tweb1\tstats.dtd\t" + dir_.path() + "\n" +
                         "writeStatsDtd\t" + dir_.file("missing.dtd") + "\n" +
                         "writeStatsXml\t" + dtd + "\tempty\tstats.dtd\t" + dir_.path() + "\n" +
                         "writeStatsXml\t<null>\tweb1\tstats.dtd\t" + dir_.path() + "\n");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // The messages go to standard output without a line break, so the "=false" of the driver
    // follows on the same line. The null path gives no message at all.
    EXPECT_EQ(run.out, "=true\n=true\n"
                       "Could not open file " + dir_.file("missing.xml") + " for read/write=false\n"
                       "Could not open file " + dir_.file("missing.dtd") + " for read/write=false\n"
                       "Opening statistics file for web server instance empty failed=false\n"
                       "=false\n");
    // rfind() from position 0 tests for a prefix. The reason in the parentheses is left open.
    EXPECT_EQ(run.err.rfind("Error accessing " + dir_.file("zktstats.empty") + " (", 0), 0u) << run.err;
    std::string written = readFile(xml);
    EXPECT_EQ(written.find("SSSS"), std::string::npos) << "stale tail left";
    // The 9 is the length of "</stats>" with its line break, so nothing may follow the closing
    // tag.
    EXPECT_EQ(written.substr(written.size() - 9), "</stats>\n");
    EXPECT_NE(written.find("<!DOCTYPE stats SYSTEM \"stats.dtd\">"), std::string::npos) << written;
    EXPECT_NE(written.find("<counter name=\"requests\" value=\"42\"/>"), std::string::npos) << written;
    // The statistics file does hold a thread record, but the XML is expected to leave it out.
    EXPECT_EQ(written.find("<thread"), std::string::npos) << written;
    // This path was also the target of the failing call for the instance "empty". Finding the DTD
    // still here shows that a refused statistics file leaves the target alone.
    std::string dtdText = readFile(dtd);
    EXPECT_EQ(dtdText.find("DDDD"), std::string::npos) << "stale tail left";
    EXPECT_EQ(dtdText.rfind("<!ELEMENT stats", 0), 0u) << dtdText;
    EXPECT_FALSE(testsupport::fileExists(dir_.file("missing.xml")));
    EXPECT_FALSE(testsupport::fileExists(dir_.file("missing.dtd")));
    expectNoJniWarnings(run);
}

/// Statistics files that hold less than their header claims.
struct ShortStats {
    const char* instance;
    std::string bytes;
};

// Builds four files: a bare header claiming 4096 counters, one claiming the largest 32-bit number
// of threads, a good file without its last byte, and a header that is itself one byte short.
std::vector<ShortStats> shortStatsFiles() {
    std::string whole = statsBytes();
    stats_file_header claims{};
    memcpy(claims.magic, STATS_FILE_MAGIC, sizeof claims.magic);
    claims.counterCount = 4096;
    std::string manyCounters(reinterpret_cast<const char*>(&claims), sizeof claims);
    claims.counterCount = 0;
    // Multiplied by the size of a record this goes far beyond 32 bits, so a length worked out in
    // 32 bits would wrap and might seem to fit.
    claims.threadCount = 0xffffffffu;
    std::string manyThreads(reinterpret_cast<const char*>(&claims), sizeof claims);
    return {{"claims-4096-counters", manyCounters},
            {"claims-every-thread", manyThreads},
            {"last-record-cut", whole.substr(0, whole.size() - 1)},
            {"header-cut", whole.substr(0, sizeof(stats_file_header) - 1)}};
}

TEST_F(JniBridge, StatisticsShorterThanTheirHeaderAreRefused) {
    setenv("QRTH_SERVER_HOME", dir_.path().c_str(), 1);
    const std::string xml = dir_.file("stats.xml");
    ASSERT_TRUE(writeFile(xml, "old"));
    std::string calls;
    std::string expected;
    // All calls go to one JVM and name the same target, so a single look at the end shows whether
    // any of them touched it.
    for (const ShortStats& stats : shortStatsFiles()) {
        ASSERT_TRUE(writeFile(dir_.file(std::string("zktstats.") + stats.instance), stats.bytes));
        calls += "writeStatsXml\t" + xml + "\t" + stats.instance + "\tstats.dtd\t" + dir_.path() + "\n";
        expected += std::string("Opening statistics file for web server instance ") + stats.instance + " failed=false\n";
    }
    JvmRun run = runJava(calls);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, expected);
    for (const ShortStats& stats : shortStatsFiles()) {
        // Searched for one by one, which leaves the order of the messages open.
        EXPECT_NE(run.err.find("Error accessing " + dir_.file(std::string("zktstats.") + stats.instance) +
                               " (shorter than its header claims)\n"),
                  std::string::npos)
            << run.err;
    }
    EXPECT_EQ(readFile(xml), "old");
    expectNoJniWarnings(run);
}

TEST_F(JniBridge, StatisticsAreNotWrittenThroughALink) {
    setenv("QRTH_SERVER_HOME", dir_.path().c_str(), 1);
    ASSERT_TRUE(writeFile(dir_.file("zktstats.web1"), statsBytes()));
    ASSERT_TRUE(writeFile(dir_.file("victim"), "victim"));
    for (const char* link : {"stats.xml", "stats.dtd"}) {
        // Both targets lead to a file with known content. Opening them through the link would
        // empty or overwrite it.
        ASSERT_EQ(symlink(dir_.file("victim").c_str(), dir_.file(link).c_str()), 0);
    }
    // The link points at a name that does not exist. An open that creates files and follows links
    // would make it, which the check for "nowhere" would reveal.
    ASSERT_EQ(symlink(dir_.file("nowhere").c_str(), dir_.file("dangling.dtd").c_str()), 0);
    JvmRun run = runJava("writeStatsXml\t" + dir_.file("stats.xml") + "\tweb1\tstats.dtd\t" + dir_.path() + "\n" +
                         "writeStatsDtd\t" + dir_.file("stats.dtd") + "\n" +
                         "writeStatsDtd\t" + dir_.file("dangling.dtd") + "\n");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "Could not open file " + dir_.file("stats.xml") + " for read/write=false\n" +
                       "Could not open file " + dir_.file("stats.dtd") + " for read/write=false\n" +
                       "Could not open file " + dir_.file("dangling.dtd") + " for read/write=false\n");
    EXPECT_EQ(readFile(dir_.file("victim")), "victim");
    EXPECT_FALSE(testsupport::fileExists(dir_.file("nowhere")));
    expectNoJniWarnings(run);
}

TEST_F(JniBridge, StatisticsNeedTheServerHome) {
    // Other tests of this fixture set the variable in the same process, so it has to be removed
    // here.
    unsetenv("QRTH_SERVER_HOME");
    const std::string xml = dir_.file("stats.xml");
    ASSERT_TRUE(writeFile(xml, "old"));
    JvmRun run = runJava("writeStatsXml\t" + xml + "\tweb1\tstats.dtd\t" + dir_.path() + "\n");
    EXPECT_EQ(run.out, "Environment variable QRTH_SERVER_HOME not set=false\n");
    // The home is looked up before the target is opened for writing, so the old content survives
    // the failure.
    EXPECT_EQ(readFile(xml), "old");
    expectNoJniWarnings(run);
}

TEST_F(JniBridge, RemoveCronEntriesOfACollection) {
    writeJobs({"docsReindex_1", "docsUpdate_2", "docs2Update_3"});
    // A null for either argument still prints "=done" but removes nothing, as the check for
    // docsReindex_1 shows.
    JvmRun run = runJava("removeCronEntries\tdocs\t<null>\nremoveCronEntries\t<null>\tweb1\n");
    EXPECT_EQ(run.out, "=done\n=done\n");
    EXPECT_NE(cronText().find("Job: docsReindex_1"), std::string::npos);
    run = runJava("removeCronEntries\tdocs\tweb1\n");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "=done\n");
    // "Job: docs" is also the start of "Job: docs2". If a job of docs were left ahead of it, the
    // first search would stop earlier than the second, so equal positions mean that those jobs are
    // gone.
    EXPECT_EQ(cronText().find("Job: docs"), cronText().find("Job: docs2"));
    // Needed beside the comparison above, which would also hold if neither text were found.
    EXPECT_NE(cronText().find("Job: docs2Update_3"), std::string::npos);
    expectNoJniWarnings(run);
}

}  // namespace
