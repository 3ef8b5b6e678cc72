/*
 * Checks how locks from a tab-separated database become "name=value" lines joined by bars, and how
 * the locks of a URL are cleared. The database tests write a file into a temporary directory,
 * replace lockInfoClock with a fixed time so that remaining timeouts are exact, and collect the C
 * array of lines through takeLines(). The clock is a global that keeps its last value, so those
 * tests set it before asking for lines. The round-trip test skips the database, hands a lock and a
 * time straight to lockLine() and undoes the escaping with percentDecoded().
 */
#include <cctype>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/file_text.h"
#include "support/temp_dir.h"
#include "webadmin-native/dav_lock_info.h"
#include "webadmin-native/dav_lock_line.h"

namespace {

using testsupport::writeFile;

constexpr time_t NOW = 1700000000;

// Takes ownership of a null-terminated array whose strings and block were allocated with malloc.
// Each string is copied before it is freed, and the array goes last because the loop still walks
// it. A null array gives an empty vector, so "no locks" and "no answer" look alike to the caller.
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
    // The columns are URL, lock type, expiry second, token and owner. Types 0 and 1 are reported
    // as Exclusive, 2 and 7 as Shared. An expiry of 0 never runs out; otherwise the clock is
    // subtracted, so 1700000005 gives 5 and 1699999995 gives -5. A missing owner is shown as "-".
    ASSERT_TRUE(testsupport::writeFile(db, "/a\t0\t0\t00112233445566778899aabbccddeeff\talice\n"
                                           "/a\t1\t1700000005\t\n"
                                           "/a\t2\t1699999995\t\tbob\n"
                                           "/a\t7\t1700000000\t\t" + std::string(2000, 'o') + "\n"
                                           "/a/b\t0\t0\t\tcarol\n"));
    lockInfoClock = [] { return NOW; };
    std::vector<std::string> lines = takeLines(getDirectLockInfoForURI(db.c_str(), "/a"));
    // Four of the five rows: the lock on /a/b belongs to a child and is not a direct lock of /a.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "url=/a|owner=alice|lockscope=Exclusive|timeout=DOES NOT EXPIRE|"
                        "opaquelocktoken=00112233-4455-6677-8899-aabbccddeeff");
    EXPECT_EQ(lines[1], "url=/a|owner=-|lockscope=Exclusive|timeout=5|opaquelocktoken=");
    EXPECT_EQ(lines[2], "url=/a|owner=bob|lockscope=Shared|timeout=-5|opaquelocktoken=");
    // A line longer than the usual 1024 bytes grows to fit.
    EXPECT_EQ(lines[3], "url=/a|owner=" + std::string(2000, 'o') + "|lockscope=Shared|timeout=0|opaquelocktoken=");
    EXPECT_TRUE(takeLines(getDirectLockInfoForURI(db.c_str(), "/none")).empty());
    EXPECT_TRUE(takeLines(getDirectLockInfoForURI(nullptr, "/a")).empty());
    // A null token clears all locks of the URL, and the rows of other URLs keep their exact bytes.
    // A null URL clears nothing and returns 0.
    EXPECT_EQ(clearDirectLocksForURI(db.c_str(), "/a", nullptr), 1);
    EXPECT_EQ(testsupport::readFile(db), "/a/b\t0\t0\t\tcarol\n");
    EXPECT_EQ(clearDirectLocksForURI(db.c_str(), nullptr, nullptr), 0);
}

TEST(LockLines, ValuesNeverAddOrChangeFields) {
    testsupport::TempDir dir;
    const std::string db = dir.file("locks.db");
    // Text that would read as further fields if its bars were copied into a line unescaped.
    const std::string forged = "|lockscope=Shared|timeout=DOES NOT EXPIRE|opaquelocktoken=forged";
    ASSERT_TRUE(writeFile(db, "/a\t0\t1700000005\t\tmallory" + forged + "\n"
                              "/a" + forged + "\t1\t0\t\n"));
    lockInfoClock = [] { return NOW; };
    std::vector<std::string> lines = takeLines(getDirectLockInfoForURI(db.c_str(), "/a"));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "url=/a|owner=mallory%7Clockscope=Shared%7Ctimeout=DOES NOT EXPIRE%7Copaquelocktoken=forged"
                        "|lockscope=Exclusive|timeout=5|opaquelocktoken=");
    // The lookup compares the URL as stored, with its bars, while the answer shows it escaped.
    // Asking for plain /a above therefore did not return this row.
    lines = takeLines(getDirectLockInfoForURI(db.c_str(), ("/a" + forged).c_str()));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "url=/a%7Clockscope=Shared%7Ctimeout=DOES NOT EXPIRE%7Copaquelocktoken=forged|owner=-"
                        "|lockscope=Exclusive|timeout=DOES NOT EXPIRE|opaquelocktoken=");
}

/// The value with every "%XX" turned back into its byte, as a reader of the lines decodes it.
std::string percentDecoded(const std::string& value) {
    std::string decoded;
    for (size_t i = 0; i < value.size(); ++i) {
        // Both digits must exist, so a "%" among the last two characters is copied as it is.
        // Decoded bytes are not looked at again: "%257C" becomes "%7C" and stays that way.
        if (value[i] == '%' && i + 2 < value.size() && isxdigit(static_cast<unsigned char>(value[i + 1])) &&
            isxdigit(static_cast<unsigned char>(value[i + 2]))) {
            decoded += static_cast<char>(std::stoi(value.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            decoded += value[i];
        }
    }
    return decoded;
}

TEST(LockLines, EachValueReadsBackAsItWas) {
    const struct {
        const char* value;
        const char* written;
    } cases[] = {
        {"eve|x", "eve%7Cx"},
        {"eve%7Cx", "eve%257Cx"},
        {"eve%", "eve%25"},
        {"a\rb", "a%0Db"},
        {"a\x1b[2Jb", "a%1B[2Jb"},
        {"a\nurl=/b", "a%0Aurl=/b"},
        {"a\x7f\tb", "a%7F%09b"},
        {"caf\xC3\xA9 b+c", "caf\xC3\xA9 b+c"},
        {"/x\xF0\x9F\x98\x80", "/x\xF0\x9F\x98\x80"},
        // Bytes outside valid UTF-8: alone, cut short, too long, a surrogate, past U+10FFFF, stray.
        {"caf\xE9", "caf%E9"},
        {"caf\xE8", "caf%E8"},
        {"a\xE2\x82", "a%E2%82"},
        {"a\xC0\xAF", "a%C0%AF"},
        {"a\xED\xA0\x80", "a%ED%A0%80"},
        {"a\xF4\x90\x80\x80", "a%F4%90%80%80"},
        {"\xC3\xA9\xA9\xFF", "\xC3\xA9%A9%FF"},
    };
    // Holds the lines of all values in both places. A failed insert means that two different
    // values were written alike, which a reader could not tell apart.
    std::set<std::string> lines;
    for (const auto& c : cases) {
        for (bool inUrl : {false, true}) {
            // Zeroed, so the lock has no token and an expiry of 0. The string members are not
            // const, hence the casts; they point at literals, which must not be written to.
            orws_dav_lock lock{};
            lock.url = const_cast<char*>(inUrl ? c.value : "/a");
            lock.owner = const_cast<char*>(inUrl ? "o" : c.value);
            std::string line = lockLine(lock, NOW);
            std::vector<std::string> fields;
            for (size_t start = 0;;) {
                size_t bar = line.find('|', start);
                // For the last field bar is npos, and the huge length that results is cut by
                // substr to what is left of the line.
                fields.push_back(line.substr(start, bar - start));
                if (bar == std::string::npos) {
                    break;
                }
                start = bar + 1;
            }
            ASSERT_EQ(fields.size(), 5u) << line;
            const std::string& field = fields[inUrl ? 0 : 1];
            EXPECT_EQ(field, std::string(inUrl ? "url=" : "owner=") + c.written);
            // The first "=" ends the field name. Later ones belong to the value, as in the case
            // that contains "url=/b".
            EXPECT_EQ(percentDecoded(field.substr(field.find('=') + 1)), c.value);
            EXPECT_TRUE(lines.insert(line).second) << line;
        }
    }
}

// The difference between expiry and clock is clamped to the 64-bit range and does not wrap. At NOW
// the smallest expiry stays at the minimum, while the largest gives 9223372036854775807 -
// 1700000000 = 9223372035154775807. With a negative clock the clamping happens at the other end.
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
