/*
 * Extracts archives into temporary directories and checks the resulting files, exit codes,
 * messages and hook calls. Tests that look at printed output run the extraction in a child
 * process, while those that read recorder.calls run it in the test process, where the recorder is
 * filled. Several tests put something in the way first, such as a file, a directory or a link, and
 * check what becomes of it. Temporary files starting with .unzip- must be gone after a success and
 * after a failure alike.
 */
#include "installed_files_fixture.h"
#include "unzip_test_support.h"

#include "support/file_text.h"
#include "support/temp_dir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstddef>
#include <dirent.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

using testsupport::fileExists;
using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;
using unziptest::extract;
using unziptest::HookRecorder;

namespace {

using installed::crcOf;

// The second is even, so the time is also exact in a zip entry's DOS time field, which counts in
// steps of two seconds.
constexpr time_t kOldTime = 981173106;  // 2001-02-03 04:05:06 UTC

// Uses lstat, so a link is described itself and not what it points to. When the path is missing,
// the test is marked as failed but goes on with a zeroed struct.
struct stat statOf(const std::string& path) {
    struct stat st = {};
    EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
    return st;
}

/// Every name in the tree that starts like the extractor's temporary files.
std::vector<std::string> temporaryFiles(const std::string& dir) {
    std::vector<std::string> found;
    DIR* d = opendir(dir.c_str());
    // A directory that cannot be opened adds no names and is not reported.
    if (!d) {
        return found;
    }
    while (dirent* entry = readdir(d)) {
        std::string name = entry->d_name;
        // Following "." would recurse without end, and ".." would leave the tree.
        if (name == "." || name == "..") {
            continue;
        }
        // rfind with position 0 can match only at the start, which makes it a prefix test.
        if (name.rfind(".unzip-", 0) == 0) {
            found.push_back(dir + "/" + name);
        }
        // d_type describes the entry itself, so a link to a directory is not DT_DIR and is not
        // followed out of the tree.
        if (entry->d_type == DT_DIR) {
            auto below = temporaryFiles(dir + "/" + name);
            found.insert(found.end(), below.begin(), below.end());
        }
    }
    closedir(d);
    return found;
}

/// A package tree with a directory, an empty file, a program, a name with a
/// blank and a symbolic link, zipped in a known order with links kept (-y).
struct PackageArchive {
    // Must stay declared before zip, whose initializer calls source.file; members are initialized
    // in the order of declaration.
    TempDir source;
    std::string zip = source.file("package.zip");
    const std::string program = "#!/bin/sh\necho installed\n";
    const std::string notes = "notes with a blank in the name\n";

    PackageArchive() {
        mkdir(source.file("pkg").c_str(), 0755);
        mkdir(source.file("pkg/bin").c_str(), 0755);
        writeFile(source.file("pkg/empty"), "");
        writeFile(source.file("pkg/bin/run"), program);
        // chmod sets the bits whatever the umask is, so the archive records 0755 here and 0644 for
        // the text file.
        chmod(source.file("pkg/bin/run").c_str(), 0755);
        writeFile(source.file("pkg/a b.txt"), notes);
        chmod(source.file("pkg/a b.txt").c_str(), 0644);
        symlink("bin/run", source.file("pkg/link").c_str());
        // The times are set last, because creating run inside pkg/bin would move that directory's
        // modification time forward again.
        struct utimbuf times = {kOldTime, kOldTime};
        utime(source.file("pkg/a b.txt").c_str(), &times);
        utime(source.file("pkg/bin").c_str(), &times);
        // Naming each member fixes the order of the entries, on which the expected hook calls
        // rest. Without -r, "pkg/" adds only the directory entry and not its contents.
        unziptest::runZip(source.path(), {"-y", "package.zip", "pkg/", "pkg/empty", "pkg/bin/", "pkg/bin/run",
                                          "pkg/a b.txt", "pkg/link"});
    }
};

}  // namespace

TEST(UnzipExtract, ExtractsARealArchiveAndCallsTheHooksInOrder) {
    PackageArchive archive;
    TempDir target;
    // Set once the source tree exists, so it bears on the extraction and not on the archived
    // modes: 0755 less 027 gives 0750, and 0644 gives 0640.
    umask(027);
    HookRecorder recorder;
    ASSERT_EQ(extract(archive.zip, target.path(), &recorder.hooks), 0);

    const std::string t = target.path();
    // A begin line carries the CRC and the size, an end line the CRC and a flag. Directories get a
    // begin but no end, so six members make ten calls. The data of a link is its target text,
    // hence size 7 for "bin/run".
    const std::vector<std::string> inTurn = {
                                  "begin " + t + "/pkg/ 0 0",
                                  "begin " + t + "/pkg/empty 0 0",
                                  "end " + t + "/pkg/empty 0 0",
                                  "begin " + t + "/pkg/bin/ 0 0",
                                  "begin " + t + "/pkg/bin/run " + crcOf(archive.program) + " " +
                                      std::to_string(archive.program.size()),
                                  "end " + t + "/pkg/bin/run " + crcOf(archive.program) + " 0",
                                  "begin " + t + "/pkg/a b.txt " + crcOf(archive.notes) + " " +
                                      std::to_string(archive.notes.size()),
                                  "end " + t + "/pkg/a b.txt " + crcOf(archive.notes) + " 0",
                                  "begin " + t + "/pkg/link " + crcOf("bin/run") + " 7",
                                  "end " + t + "/pkg/link " + crcOf("bin/run") + " 0",
                              };
    // On several threads a file may begin while the one before it is in flight.
    std::vector<std::string> beganAhead = inTurn;
    // Index 5 is the end of pkg/bin/run and index 6 the begin of pkg/a b.txt. This is the one
    // overlap accepted; any other change of order fails.
    std::swap(beganAhead[5], beganAhead[6]);
    EXPECT_THAT(recorder.calls, testing::AnyOf(testing::Eq(inTurn), testing::Eq(beganAhead)));
    EXPECT_EQ(readFile(t + "/pkg/bin/run"), archive.program);
    EXPECT_EQ(readFile(t + "/pkg/a b.txt"), archive.notes);
    EXPECT_EQ(statOf(t + "/pkg/empty").st_size, 0);
    // Permission bits kept, less the file-creation mask.
    EXPECT_EQ(statOf(t + "/pkg/bin/run").st_mode & 07777, 0750u);
    EXPECT_EQ(statOf(t + "/pkg/a b.txt").st_mode & 07777, 0640u);
    EXPECT_EQ(statOf(t + "/pkg/bin").st_mode & 07777, 0750u);
    // Modification times kept, for directories too.
    EXPECT_EQ(statOf(t + "/pkg/a b.txt").st_mtime, kOldTime);
    // This holds only if the directory's time is set after run has been created in it, since that
    // creation changes the time.
    EXPECT_EQ(statOf(t + "/pkg/bin").st_mtime, kOldTime);
    char link[64] = {};
    // readlink writes no terminating zero. The zeroed buffer with one byte held back supplies it
    // for the string comparison.
    ASSERT_EQ(readlink((t + "/pkg/link").c_str(), link, sizeof link - 1), 7);
    EXPECT_STREQ(link, "bin/run");
    EXPECT_TRUE(temporaryFiles(t).empty());
}

TEST(UnzipExtract, ReplacesInstalledFilesAndLinksWithNewEntries) {
    PackageArchive archive;
    TempDir target;
    ASSERT_EQ(extract(archive.zip, target.path(), nullptr), 0);
    const std::string run = target.file("pkg/bin/run");
    ASSERT_TRUE(writeFile(run, "changed by hand"));
    // A new inode number later shows that the file was replaced and not rewritten in place, so a
    // process that still has the old one open keeps its contents.
    ino_t before = statOf(run).st_ino;

    HookRecorder recorder;
    ASSERT_EQ(extract(archive.zip, target.path(), &recorder.hooks), 0);
    EXPECT_EQ(readFile(run), archive.program);
    EXPECT_NE(statOf(run).st_ino, before);
    // Six begins and four ends, the same as for an empty target: entries that already exist change
    // nothing in the hook calls.
    EXPECT_EQ(recorder.calls.size(), 10u);
    EXPECT_TRUE(S_ISLNK(statOf(target.file("pkg/link")).st_mode));
}

TEST(UnzipExtract, SkipsAMemberWhenFileBeginSaysSo) {
    PackageArchive archive;
    TempDir target;
    mkdir(target.file("pkg").c_str(), 0755);
    ASSERT_TRUE(writeFile(target.file("pkg/a b.txt"), "kept"));
    HookRecorder recorder;
    recorder.skip.insert(target.file("pkg/a b.txt"));
    ASSERT_EQ(extract(archive.zip, target.path(), &recorder.hooks), 0);
    EXPECT_EQ(readFile(target.file("pkg/a b.txt")), "kept");
    for (const std::string& call : recorder.calls) {
        // A begin call for this path is allowed, as that is where the hook decides to skip. An end
        // call would report a file that was not written.
        EXPECT_NE(call.rfind("end " + target.file("pkg/a b.txt"), 0), 0u) << call;
    }
}

TEST(UnzipExtract, MovesAnEntryThatCannotBeUnlinkedAsideAndReportsItFromThenOn) {
    TempDir source, target;
    for (const char* name : {"first.txt", "busy", "last.txt"}) {
        ASSERT_TRUE(writeFile(source.file(name), std::string("new ") + name));
    }
    // The busy entry stands between two ordinary ones, so the flag can be seen before, at and
    // after it.
    unziptest::runZip(source.path(), {"a.zip", "first.txt", "busy", "last.txt"});
    ASSERT_TRUE(writeFile(target.file("busy"), "old"));
    unziptest::BusyEntry busy("busy");

    HookRecorder recorder;
    ASSERT_EQ(extract(source.file("a.zip"), target.path(), &recorder.hooks), 0);
    EXPECT_EQ(readFile(target.file("busy")), "new busy");
    EXPECT_EQ(readFile(target.file("busy.deleteme")), "old");
    std::vector<std::string> ends;
    for (const std::string& call : recorder.calls) {
        if (call.rfind("end ", 0) == 0) {
            // The flag is what follows the last blank, so blanks in the path do not matter.
            ends.push_back(call.substr(call.rfind(' ') + 1));
        }
    }
    // The flag turns to 1 at the entry that was moved aside and stays 1 for last.txt, which
    // replaced nothing. It therefore tells about the run so far and not about the single member.
    EXPECT_EQ(ends, (std::vector<std::string>{"0", "1", "1"}));
}

TEST(UnzipExtract, ADirectoryWhereAFileGoesFailsThatMemberAndStays) {
    TempDir source, target;
    for (const char* name : {"conf", "other.txt"}) {
        ASSERT_TRUE(writeFile(source.file(name), std::string("new ") + name));
    }
    unziptest::runZip(source.path(), {"a.zip", "conf", "other.txt"});
    mkdir(target.file("conf").c_str(), 0755);
    ASSERT_TRUE(writeFile(target.file("conf/site.conf"), "the administrator's"));

    HookRecorder recorder;
    testsupport::ChildResult run =
        testsupport::runInChild([&] { return extract(source.file("a.zip"), target.path(), &recorder.hooks); });
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.out, "error:  cannot create " + target.file("conf") + ": a directory of that name exists\n");
    EXPECT_EQ(readFile(target.file("conf/site.conf")), "the administrator's");
    // Moving aside is for files. Done to a directory, it would take everything in it away from its
    // path.
    EXPECT_FALSE(fileExists(target.file("conf.deleteme")));
    // other.txt comes after the failed member, so the run went on and reported the failure through
    // exit code 2 at its end.
    EXPECT_EQ(readFile(target.file("other.txt")), "new other.txt");
    EXPECT_TRUE(temporaryFiles(target.path()).empty());
}

TEST(UnzipExtract, ReportsAnEntryThatCanBeNeitherUnlinkedNorMovedAside) {
    TempDir source, target;
    ASSERT_TRUE(writeFile(source.file("busy"), "new"));
    unziptest::runZip(source.path(), {"a.zip", "busy"});
    ASSERT_TRUE(writeFile(target.file("busy"), "old"));
    mkdir(target.file("busy.deleteme").c_str(), 0755);  // a file cannot be renamed over a directory
    unziptest::BusyEntry busy("busy");

    testsupport::ChildResult run = testsupport::runInChild([&] { return extract(source.file("a.zip"), target.path(), nullptr); });
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.out, "error:  can't delete old " + target.file("busy") + "\n");
    // Failing to clear the old entry must not leave the new contents behind under a temporary
    // name.
    EXPECT_TRUE(temporaryFiles(target.path()).empty());
}

TEST(UnzipExtract, NeverWritesThroughALinkPlantedInTheTree) {
    TempDir source, target, outside;
    mkdir(source.file("evil").c_str(), 0755);
    ASSERT_TRUE(writeFile(source.file("evil/x"), "through a directory link"));
    ASSERT_TRUE(writeFile(source.file("victim"), "new regular file"));
    unziptest::runZip(source.path(), {"a.zip", "evil/x", "victim"});
    ASSERT_TRUE(writeFile(outside.file("victim"), "must stay"));
    // The two links meet different rules. evil stands where a parent directory is needed, so its
    // member is refused; victim stands where the file itself goes, so the link is replaced by a
    // regular file and what it pointed to stays unchanged.
    symlink(outside.path().c_str(), target.file("evil").c_str());
    symlink(outside.file("victim").c_str(), target.file("victim").c_str());

    testsupport::ChildResult run = testsupport::runInChild([&] { return extract(source.file("a.zip"), target.path(), nullptr); });
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.out, "error:  refusing to write through the symbolic link " + target.file("evil") + "\n");
    EXPECT_FALSE(fileExists(outside.file("x")));
    EXPECT_EQ(readFile(outside.file("victim")), "must stay");
    EXPECT_TRUE(S_ISREG(statOf(target.file("victim")).st_mode));
    EXPECT_EQ(readFile(target.file("victim")), "new regular file");
}

TEST(UnzipExtract, NeverWritesThroughALinkAnEarlierArchiveMade) {
    TempDir source, target;
    mkdir(source.file("sub").c_str(), 0755);
    symlink("sub", source.file("lib").c_str());
    // -y stores lib as a link. It points to sub inside the target, so the first extraction accepts
    // it.
    unziptest::runZip(source.path(), {"-y", "first.zip", "sub/", "lib"});
    // lib now becomes a real directory, so second.zip holds lib/x as an ordinary path and gives no
    // hint of the link already in the target.
    remove(source.file("lib").c_str());
    mkdir(source.file("lib").c_str(), 0755);
    ASSERT_TRUE(writeFile(source.file("lib/x"), "x"));
    unziptest::runZip(source.path(), {"second.zip", "lib/x"});

    ASSERT_EQ(extract(source.file("first.zip"), target.path(), nullptr), 0);
    ASSERT_TRUE(S_ISLNK(statOf(target.file("lib")).st_mode));
    testsupport::ChildResult run = testsupport::runInChild([&] { return extract(source.file("second.zip"), target.path(), nullptr); });
    EXPECT_EQ(run.exitCode, 2);
    // Writing through the link would have put x into sub.
    EXPECT_FALSE(fileExists(target.file("sub/x")));
}

TEST(UnzipExtract, TakesOnlyTheHookFieldsTheStatedLengthCovers) {
    // The hooks below capture nothing, so what they fill has to be static.
    static std::vector<std::string> calls;
    PackageArchive archive;
    TempDir target;
    UnzipHooks hooks = {};
    hooks.fileBegin = [](const char* path, void* userData, unsigned long, long) {
        calls.push_back(std::string("begin ") + path + (userData ? " with user data" : ""));
        return 0;
    };
    hooks.fileEnd = [](const char*, void*, unsigned long, int) { calls.push_back("end"); };
    hooks.userData = &hooks;
    // The stated length ends just before fileEnd. fileEnd and userData are both set, but must be
    // treated as absent, so a caller with a shorter struct is not read past its end.
    hooks.structLength = offsetof(UnzipHooks, fileEnd);
    ASSERT_EQ(extract(archive.zip, target.path(), &hooks), 0);
    EXPECT_EQ(calls.size(), 6u);  // fileBegin for each of the six members, no fileEnd, no userData
    EXPECT_EQ(calls.front(), "begin " + target.file("pkg/"));
    EXPECT_EQ(readFile(target.file("pkg/bin/run")), archive.program);
}

TEST(UnzipExtract, CallsTheUserFunctionOnceFirstAndPrintsThroughTheMessagePrinter) {
    static std::vector<std::string> events;
    TempDir source, target;
    // This archive has one refused member and one good one, so a single run yields both a message
    // and a fileBegin call.
    unziptest::makeCraftedZip("dotdot_name", source.file("a.zip"));
    HookRecorder recorder;
    recorder.hooks.userFunction = [] { events.push_back("user function"); };
    recorder.hooks.messagePrinter = [](const char* text, unsigned long length, int isError) {
        events.push_back(std::string(text, length) + (isError ? "(error)" : ""));
        return 0;
    };
    recorder.hooks.fileBegin = [](const char* path, void*, unsigned long, long) {
        events.push_back(std::string("begin ") + path);
        return 0;
    };
    testsupport::ChildResult run = testsupport::runInChild([&] {
        int code = extract(source.file("a.zip"), target.path(), &recorder.hooks);
        // events is filled in the child, and the parent's copy stays empty. The list therefore
        // travels over standard error, with a bar after each entry.
        for (const std::string& event : events) {
            fprintf(stderr, "%s|", event.c_str());
        }
        return code;
    });
    EXPECT_EQ(run.exitCode, 2);
    // With a message printer set, nothing may go to standard output as well.
    EXPECT_EQ(run.out, "");
    // There is no begin for ../x: a member with a refused name is not offered to fileBegin at all.
    // The message keeps its line end, which is why "(error)" follows the line break.
    EXPECT_EQ(run.err, "user function|error:  refusing ../x: its path leaves the target directory\n(error)|begin " +
                           target.file("inside.txt") + "|");
}

TEST(UnzipExtract, ADiskFullStopsTheRunAndLeavesTheInstalledFileAlone) {
    TempDir source, target;
    ASSERT_TRUE(writeFile(source.file("big.bin"), std::string(64 * 1024, 'b')));
    ASSERT_TRUE(writeFile(source.file("after.txt"), "after"));
    unziptest::runZip(source.path(), {"a.zip", "big.bin", "after.txt"});
    ASSERT_TRUE(writeFile(target.file("big.bin"), "installed before"));

    testsupport::ChildResult run = testsupport::runInChild([&] {
        // Writing past the file size limit raises SIGXFSZ, which would kill the process. With the
        // signal ignored the write fails with an error, which the extractor reports as a full
        // disk.
        signal(SIGXFSZ, SIG_IGN);
        // big.bin needs 64 KiB, so it hits the limit of 4096 bytes partway through. The limit
        // applies to the child only.
        struct rlimit limit = {4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        return extract(source.file("a.zip"), target.path(), nullptr);
    });
    EXPECT_EQ(run.exitCode, 50);
    EXPECT_EQ(run.out, "error:  disk full while writing " + target.file("big.bin") + "\n");
    EXPECT_EQ(readFile(target.file("big.bin")), "installed before");
    // A damaged member lets the run go on, but a failed write ends it: after.txt would fit within
    // the limit and is still not extracted.
    EXPECT_FALSE(fileExists(target.file("after.txt")));
    EXPECT_TRUE(temporaryFiles(target.path()).empty());
}

TEST(UnzipExtract, ACorruptMemberLeavesTheInstalledFileAndIsNotReportedDone) {
    TempDir source, target;
    unziptest::makeCraftedZip("bad_crc", source.file("a.zip"));
    ASSERT_TRUE(writeFile(target.file("bad.txt"), "installed before"));
    HookRecorder recorder;
    EXPECT_EQ(extract(source.file("a.zip"), target.path(), &recorder.hooks), 2);
    EXPECT_EQ(readFile(target.file("bad.txt")), "installed before");
    // 305419896 is 0x12345678, the CRC stated in the archive, not that of the data. fileBegin gets
    // it before the data is checked, and the mismatch found later means that no end call follows.
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"begin " + target.file("bad.txt") + " 305419896 24"}));
    EXPECT_TRUE(temporaryFiles(target.path()).empty());
}

TEST(UnzipExtract, CreatesAMissingTargetDirectoryWithItsParents) {
    PackageArchive archive;
    TempDir target;
    // Neither a nor a/b exists yet, so three levels have to be made before the first member.
    ASSERT_EQ(extract(archive.zip, target.file("a/b/root"), nullptr), 0);
    EXPECT_EQ(readFile(target.file("a/b/root/pkg/bin/run")), archive.program);
}
