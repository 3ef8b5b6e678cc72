/*
 * Exercises the text form that a path takes as a key in the file log. fileLogKey leaves a path
 * alone unless reading the log back would cut or misread it, and then escapes it behind a leading
 * percent sign; fileLogPath reverses this. The last test sends keys and checksums through
 * InstallInfo's save and load, to show that the pair survives the real file format.
 */
#include <gtest/gtest.h>

#include "foundation/install_info.h"
#include "installcore/file_log.h"
#include "support/file_text.h"
#include "support/temp_dir.h"

TEST(FileLog, OrdinaryPathsAreRecordedAsTheyAre) {
    // A percent sign alone does not cause encoding: "50%off" stays plain because only a key that
    // begins with the sign is decoded.
    for (const char* path : {"/srv/root/bin/prog", "/srv/root/lib/", "/srv/root/50%off", "/srv/root/ünïcode.txt",
                             "/srv/root/a,b;c'd\"e(f)&g|h$i*j"}) {
        EXPECT_EQ(fileLogKey(path), path);
        EXPECT_EQ(fileLogPath(path), path);
    }
}

TEST(FileLog, PathsTheReaderWouldCutAreEncodedAndDecodeBack) {
    // Once a path is encoded, its own percent signs become %25, while a leading # or [ needs only
    // the marker in front.
    const struct {
        const char* path;
        const char* key;
    } cases[] = {
        {"/srv/root/dir/a b.txt", "%/srv/root/dir/a%20b.txt"},
        {"/srv/root/x=y", "%/srv/root/x%3Dy"},
        {"/srv/root/c:d", "%/srv/root/c%3Ad"},
        {"/srv/root/what?", "%/srv/root/what%3F"},
        {"/srv/root/tab\there", "%/srv/root/tab%09here"},
        {"/srv/root/line\nbreak", "%/srv/root/line%0Abreak"},
        {"/srv/root/50% off", "%/srv/root/50%25%20off"},
        {"/srv/root/trailing ", "%/srv/root/trailing%20"},
        {"/srv/root/del\x7f", "%/srv/root/del%7F"},
        {"%relative", "%%25relative"},
        {"#relative", "%#relative"},
        {"[relative]", "%[relative]"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fileLogKey(c.path), c.key) << c.path;
        EXPECT_EQ(fileLogPath(c.key), c.path) << c.key;
    }
}

// Decoding drops the marker, keeps incomplete or non-hex escapes, and accepts lowercase digits, so
// %2f gives a slash.
TEST(FileLog, AnEscapeThatIsNotOneIsKeptAsWritten) {
    EXPECT_EQ(fileLogPath("%/srv/root/100%"), "/srv/root/100%");
    EXPECT_EQ(fileLogPath("%/srv/root/%zz%4"), "/srv/root/%zz%4");
    EXPECT_EQ(fileLogPath("%/srv/root/%2f"), "/srv/root//");
}

TEST(FileLog, EveryPathReadsBackFromTheSavedLogAsItself) {
    testsupport::TempDir dir;
    const std::string logPath = dir.file("comp.log");
    // Cut at its blank, the first path would become the second, so this pair shows that the two
    // entries stay distinct.
    const std::vector<std::string> paths = {"/srv/root/dir/a b.txt", "/srv/root/dir/a",  "/srv/root/k=v:w?",
                                            "/srv/root/dir/",        "/srv/root/%x",     "/srv/root/\x01"};
    InstallInfo written;
    unsigned long crc = 1;
    for (const std::string& path : paths) {
        written.setValue(fileLogKey(path).c_str(), fileLogCrc(crc++).c_str());
    }
    written.setValue(fileLogKey("/srv/root/copy of a.conf.20240102030405").c_str(), "");
    ASSERT_EQ(written.save(logPath.c_str()), 0);

    InstallInfo read(logPath.c_str());
    ASSERT_EQ(read.valueCount(), static_cast<int>(paths.size()) + 1);
    crc = 1;
    for (int i = 0; i < static_cast<int>(paths.size()); ++i) {
        EXPECT_EQ(fileLogPath(read.valueNameAt(i)), paths[static_cast<size_t>(i)]);
        EXPECT_STREQ(read.getValue(fileLogKey(paths[static_cast<size_t>(i)]).c_str()), fileLogCrc(crc++).c_str());
    }
    EXPECT_EQ(fileLogPath(read.valueNameAt(static_cast<int>(paths.size()))), "/srv/root/copy of a.conf.20240102030405");
    // The first line takes 29 characters and the second 20, newlines included, which makes 49.
    EXPECT_EQ(testsupport::readFile(logPath).substr(0, 49), "%/srv/root/dir/a%20b.txt   1\n/srv/root/dir/a   2\n");
}
