#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/file_text.h"
#include "support/temp_dir.h"
#include "webadmin-native/dav_lock_info.h"

namespace {

using testsupport::writeFile;

constexpr time_t NOW = 1700000000;

std::vector<std::string> takeLines(char** lines) {
    std::vector<std::string> taken;
    if (!lines) {
        return taken;
    }
    for (char** line = lines; *line; ++line) {
        taken.emplace_back(*line);
        free(*line);
    }
    free(lines);
    return taken;
}

TEST(LockLines, OneLinePerDirectLock) {
    testsupport::TempDir dir;
    const std::string db = dir.file("locks.db");
    ASSERT_TRUE(testsupport::writeFile(db, "/a\t0\t0\t00112233445566778899aabbccddeeff\talice\n"
                                           "/a\t1\t1700000005\t\n"
                                           "/a\t2\t1699999995\t\tbob\n"
                                           "/a\t7\t1700000000\t\t" + std::string(2000, 'o') + "\n"
                                           "/a/b\t0\t0\t\tcarol\n"));
    lockInfoClock = [] { return NOW; };
    std::vector<std::string> lines = takeLines(getDirectLockInfoForURI(db.c_str(), "/a"));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "url=/a|owner=alice|lockscope=Exclusive|timeout=DOES NOT EXPIRE|"
                        "opaquelocktoken=00112233-4455-6677-8899-aabbccddeeff");
    EXPECT_EQ(lines[1], "url=/a|owner=-|lockscope=Exclusive|timeout=5|opaquelocktoken=");
    EXPECT_EQ(lines[2], "url=/a|owner=bob|lockscope=Shared|timeout=-5|opaquelocktoken=");
    // A line longer than the usual 1024 bytes grows to fit.
    EXPECT_EQ(lines[3], "url=/a|owner=" + std::string(2000, 'o') + "|lockscope=Shared|timeout=0|opaquelocktoken=");
    EXPECT_TRUE(takeLines(getDirectLockInfoForURI(db.c_str(), "/none")).empty());
    EXPECT_TRUE(takeLines(getDirectLockInfoForURI(nullptr, "/a")).empty());
    EXPECT_EQ(clearDirectLocksForURI(db.c_str(), "/a", nullptr), 1);
    EXPECT_EQ(testsupport::readFile(db), "/a/b\t0\t0\t\tcarol\n");
    EXPECT_EQ(clearDirectLocksForURI(db.c_str(), nullptr, nullptr), 0);
}

TEST(LockLines, ValuesNeverAddOrChangeFields) {
    testsupport::TempDir dir;
    const std::string db = dir.file("locks.db");
    const std::string forged = "|lockscope=Shared|timeout=DOES NOT EXPIRE|opaquelocktoken=forged";
    ASSERT_TRUE(writeFile(db, "/a\t0\t1700000005\t\tmallory" + forged + "\n"
                              "/a" + forged + "\t1\t0\t\n"));
    lockInfoClock = [] { return NOW; };
    std::vector<std::string> lines = takeLines(getDirectLockInfoForURI(db.c_str(), "/a"));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "url=/a|owner=mallory%7Clockscope=Shared%7Ctimeout=DOES NOT EXPIRE%7Copaquelocktoken=forged"
                        "|lockscope=Exclusive|timeout=5|opaquelocktoken=");
    lines = takeLines(getDirectLockInfoForURI(db.c_str(), ("/a" + forged).c_str()));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "url=/a%7Clockscope=Shared%7Ctimeout=DOES NOT EXPIRE%7Copaquelocktoken=forged|owner=-"
                        "|lockscope=Exclusive|timeout=DOES NOT EXPIRE|opaquelocktoken=");
}

TEST(LockLines, TimeoutsAtTheEndsOfTheClock) {
    testsupport::TempDir dir;
    const std::string db = dir.file("locks.db");
    ASSERT_TRUE(writeFile(db, "/a\t0\t-9223372036854775808\t\n"
                              "/a\t0\t9223372036854775807\t\n"
                              "/a\t0\t-1\t\n"));
    const struct {
        time_t (*clock)();
        const char* timeouts[3];
    } cases[] = {
        {[] { return NOW; }, {"-9223372036854775808", "9223372035154775807", "-1700000001"}},
        {[] { return static_cast<time_t>(-NOW); }, {"-9223372035154775808", "9223372036854775807", "1699999999"}},
    };
    for (const auto& c : cases) {
        lockInfoClock = c.clock;
        std::vector<std::string> lines = takeLines(getDirectLockInfoForURI(db.c_str(), "/a"));
        ASSERT_EQ(lines.size(), 3u);
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(lines[i], std::string("url=/a|owner=-|lockscope=Exclusive|timeout=") + c.timeouts[i] +
                                    "|opaquelocktoken=");
        }
    }
}

}  // namespace
