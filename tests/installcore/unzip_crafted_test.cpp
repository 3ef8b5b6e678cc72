// Hostile and damaged archives, each made by crafted_zips.py and named for what it breaks.
#include "unzip_test_support.h"

#include "support/file_text.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using testsupport::fileExists;
using testsupport::TempDir;

namespace {

// One archive and the outcome expected of it. The paths are checked with lstat, so a link counts
// as there even when its target is missing.
struct Case {
    const char* fixture;
    int exitCode;
    // ARCHIVE likewise stands for the archive's path. An empty text means that the run must print
    // nothing.
    const char* message;                ///< standard output, with TARGET for the target directory
    std::vector<std::string> present;   ///< relative to the target; "../" reaches the test's own directory
    std::vector<std::string> absent;
};

// A refused or damaged member mostly gives 2 and does not stop the others: inside.txt is still
// extracted beside the refused ../x. A skipped encrypted member gives 81 when nothing is
// extracted, but 2 when plain.txt comes out beside it. Data cut off by the end of the archive
// gives 51, a file that is no zip archive 3, and an archive without members 1.
const Case kCases[] = {
    {"dotdot_name", 2, "error:  refusing ../x: its path leaves the target directory\n", {"inside.txt"}, {"../x"}},
    {"absolute_name", 2, "error:  refusing /abs: its path leaves the target directory\n", {"inside.txt"}, {"abs"}},
    {"link_out_then_file", 2,
     "error:  refusing TARGET/link -> ../outside: the link leaves the target directory\n",
     {"link/file"}, {"../outside"}},
    {"link_absolute", 2, "error:  refusing TARGET/abs -> /etc/passwd: the link leaves the target directory\n", {}, {"abs"}},
    {"link_climbs_after_name", 2, "error:  refusing TARGET/a/l -> x/../../..: the link leaves the target directory\n",
     {"a"}, {"a/l"}},
    {"link_inside", 0, "", {"a/l", "top", "b/c"}, {}},
    {"bad_crc", 2, "error:  TARGET/bad.txt: bad CRC 7863eab7 (should be 12345678)\n", {}, {"bad.txt"}},
    {"truncated_member_data", 51, "error:  TARGET/big.bin: the archive ends inside this member's data\n", {}, {"big.bin"}},
    {"truncated_deflate_stream", 2, "error:  TARGET/cut.txt: invalid compressed data (the data ends early)\n", {}, {"cut.txt"}},
    {"cut_short", 3, "error:  cannot open ARCHIVE: Not a zip archive\n", {}, {}},
    {"encrypted_only", 81, "error:  skipping TARGET/secret.txt: encrypted members are not extracted\n", {}, {"secret.txt"}},
    {"encrypted_and_plain", 2, "error:  skipping TARGET/secret.txt: encrypted members are not extracted\n",
     {"plain.txt"}, {"secret.txt"}},
    {"unsupported_method", 2, "error:  skipping TARGET/bz.txt: unsupported compression method 12\n",
     {"plain.txt"}, {"bz.txt"}},
    {"imploded_8k_literal", 0, "", {"imploded.bin"}, {}},
    {"imploded_4k_literal", 0, "", {"imploded.bin"}, {}},
    {"imploded_8k_plain", 0, "", {"imploded.bin"}, {}},
    {"imploded_4k_plain", 0, "", {"imploded.bin"}, {}},
    {"imploded_damaged", 2, "error:  TARGET/imploded.bin: invalid compressed data (invalid imploded data)\n", {},
     {"imploded.bin"}},
    {"control_character_name", 0, "", {"dir/a_b_c.txt"}, {}},
    {"dot_components", 0, "", {"a/b.txt"}, {}},
    {"empty_archive", 1, "warning:  ARCHIVE holds no members\n", {}, {}},
    {"member_named_dot", 2, "error:  refusing \".\": a file member needs a name\n", {"fine.txt"}, {}},
    {"member_named_empty", 2, "error:  refusing \"\": a file member needs a name\n", {}, {}},
};

}  // namespace

TEST(UnzipCrafted, EachDamagedOrHostileArchiveGivesItsExitCodeAndLeavesNothingOutside) {
    TempDir archives;
    unziptest::makeAllCraftedZips(archives.path());
    for (const Case& c : kCases) {
        // Each case gets its own directory with target one level below it. A member that climbs
        // out with ../ then lands where the absent list can see it, and no case finds files of the
        // one before.
        TempDir dir;
        const std::string archive = archives.file(std::string(c.fixture) + ".zip");
        const std::string target = dir.file("target");
        // The child's standard output is captured, so that it can be compared with the message as
        // a whole.
        testsupport::ChildResult run = testsupport::runInChild([&] { return unziptest::extract(archive, target, nullptr); });
        EXPECT_EQ(run.exitCode, c.exitCode) << c.fixture;
        EXPECT_EQ(run.out, unziptest::substitute(unziptest::substitute(c.message, "TARGET", target), "ARCHIVE", archive)) << c.fixture;
        // In link_out_then_file the link itself is refused, so link/file has to end up in a real
        // directory below the target, with ../outside still absent.
        for (const std::string& path : c.present) {
            struct stat st;
            EXPECT_EQ(lstat((target + "/" + path).c_str(), &st), 0) << c.fixture << ": " << path;
        }
        for (const std::string& path : c.absent) {
            struct stat st;
            EXPECT_NE(lstat((target + "/" + path).c_str(), &st), 0) << c.fixture << ": " << path;
        }
    }
    // The absent list is looked up below the target, so a member written to the real root as /abs
    // needs a check of its own.
    struct stat st;
    EXPECT_NE(lstat("/abs", &st), 0);
}

TEST(UnzipCrafted, ImplodedMembersMatchWhatUnzipExtracts) {
    TempDir archives;
    unziptest::makeAllCraftedZips(archives.path());
    for (const char* fixture : {"imploded_8k_literal", "imploded_4k_literal", "imploded_8k_plain", "imploded_4k_plain"}) {
        TempDir dir;
        const std::string archive = archives.file(std::string(fixture) + ".zip");
        // With -p the unzip command writes the member's bytes to standard output, so they can be
        // compared without a second target directory.
        testsupport::ChildResult reference = testsupport::runCommand({"unzip", "-p", archive, "imploded.bin"});
        ASSERT_EQ(reference.exitCode, 0) << fixture;
        ASSERT_EQ(unziptest::extract(archive, dir.file("t"), nullptr), 0) << fixture;
        // Comparing inside EXPECT_TRUE keeps the file contents out of the failure message, which
        // then names only the fixture.
        EXPECT_TRUE(testsupport::readFile(dir.file("t/imploded.bin")) == reference.out) << fixture;
        // Without a fixed size, two empty results would also pass as equal.
        EXPECT_EQ(reference.out.size(), 3808u) << fixture;
    }
}

TEST(UnzipCrafted, AMissingArchiveAndBadArgumentsGiveTheirExitCodes) {
    TempDir dir;
    testsupport::ChildResult missing = testsupport::runInChild([&] {
        return unziptest::extract(dir.file("none.zip"), dir.file("t"), nullptr);
    });
    EXPECT_EQ(missing.exitCode, 9);
    EXPECT_EQ(missing.out, "error:  cannot open " + dir.file("none.zip") + ": No such file\n");
    // An archive that cannot be opened must not leave a newly made target directory behind.
    EXPECT_FALSE(fileExists(dir.file("t")));

    // -o is absent and the archive does not exist either. Exit code 10 instead of 9 shows that the
    // arguments are judged before the archive is opened.
    testsupport::ChildResult bad = testsupport::runInChild([&] {
        return unziptest::unzip({"-qq", dir.file("none.zip"), "-d", dir.file("t")}, nullptr);
    });
    EXPECT_EQ(bad.exitCode, 10);
    EXPECT_EQ(bad.out, "error:  usage: -o -qq ARCHIVE -d DIRECTORY, or -l ARCHIVE\n");
}
