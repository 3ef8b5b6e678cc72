/*
 * Installs components from real archives into a temporary server root and checks the returned
 * message, the files on disk and the file log. install() works through the archives named by
 * Archive and records the path and CRC of what it installs; an empty message means success. A
 * second install() in a test meets the files and log of the first, which is how skipping and
 * repeated extraction are observed. Further tests cover the lookup of settings, the size estimate
 * that archiveSizeKB makes without extracting, and the tar variant.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "installcore/extraction_hooks.h"
#include "installed_files_fixture.h"
#include "support/child_process.h"

using installed::crcOf;
using installed::inodeOf;
using installed::text;
using testsupport::fileExists;
using testsupport::readFile;

namespace {

// These texts go into the archive and into the expected CRCs, so changing one keeps both sides in
// step.
const std::string kProgram = "#!/bin/sh\necho installed\n";
const std::string kNotes = "notes with a blank in their name\n";

/// A directory, a 0755 program, a link to it, a name with a blank and an empty file.
void makeComponentArchive(const installed::Setup& setup, const std::string& archive = "a.zip") {
    setup.writeFile("bin/prog", kProgram, 0755);
    setup.writeLink("bin/link", "prog");
    setup.writeFile("docs/read me.txt", kNotes);
    setup.writeFile("empty.txt", "");
    // The order matters: the log lists paths in archive order, and expectedLog repeats this
    // sequence. A directory entry precedes its files, so it gets a record of its own.
    setup.zip(archive, {"bin/", "bin/prog", "bin/link", "docs/", "docs/read me.txt", "empty.txt"});
}

// A record is the path, three blanks and the CRC in decimal. Directories and empty files have CRC
// 0, and a link's CRC is taken over its target text, "prog". A path with a blank is written
// encoded and marked by a leading "%": /r/docs/read me.txt becomes %/r/docs/read%20me.txt.
std::string expectedLog(const installed::Setup& setup) {
    const std::string root = setup.root();
    std::string encodedRoot = "%" + root;  // the temporary root holds no byte that needs escaping
    return root + "/bin/   0\n" +
           root + "/bin/prog   " + crcOf(kProgram) + "\n" +
           root + "/bin/link   " + crcOf("prog") + "\n" +
           root + "/docs/   0\n" +
           encodedRoot + "/docs/read%20me.txt   " + crcOf(kNotes) + "\n" +
           root + "/empty.txt   0\n";
}

}  // namespace

TEST(ProductInstall, EveryInstalledPathIsRecordedWithItsCrc) {
    umask(022);
    installed::Setup setup;
    makeComponentArchive(setup);
    auto comp = setup.component({{"Archive", "a.zip"}});

    EXPECT_EQ(text(setup.install(*comp)), "");
    EXPECT_EQ(setup.log(), expectedLog(setup));
    EXPECT_EQ(readFile(setup.inRoot("bin/prog")), kProgram);
    EXPECT_EQ(std::filesystem::read_symlink(setup.inRoot("bin/link")), "prog");
    EXPECT_EQ(readFile(setup.inRoot("docs/read me.txt")), kNotes);
    EXPECT_EQ(std::string(comp->setupDir().data()), setup.root() + "/setup");
    // The log object exists just for the duration of install(); afterwards the Product must not
    // keep a pointer to it.
    EXPECT_EQ(comp->fileLog(), nullptr);
    // The global flag stays 0 when no existing file had to be moved aside.
    EXPECT_EQ(unzipRename, 0);
}

// Extraction puts a new file in place of the old one, so an unchanged inode shows that a member
// was skipped. Comparing contents could not tell the two apart.
TEST(ProductInstall, ReinstallingAnUnchangedArchiveSkipsEveryFileAndRewritesTheLogUnchanged) {
    installed::Setup setup;
    makeComponentArchive(setup);
    auto comp = setup.component({{"Archive", "a.zip"}});
    ASSERT_EQ(text(setup.install(*comp)), "");
    const std::string firstLog = setup.log();
    const std::vector<std::string> kept = {"bin/prog", "bin/link", "docs/read me.txt"};
    std::vector<ino_t> inodes;
    for (const std::string& path : kept) {
        // inodeOf uses lstat, so for bin/link this is the inode of the link itself and not of
        // bin/prog.
        inodes.push_back(inodeOf(setup.inRoot(path)));
    }
    const ino_t emptyInode = inodeOf(setup.inRoot("empty.txt"));

    ASSERT_EQ(text(setup.install(*comp)), "");
    // Skipped files must be recorded again, or the rewritten log would lose them.
    EXPECT_EQ(setup.log(), firstLog);
    for (size_t i = 0; i < kept.size(); ++i) {
        EXPECT_EQ(inodeOf(setup.inRoot(kept[i])), inodes[i]) << kept[i] << " was extracted again";
    }
    // A member with CRC 0 is always extracted.
    EXPECT_NE(inodeOf(setup.inRoot("empty.txt")), emptyInode);
}

TEST(ProductInstall, AFileWhoseSizeOrRecordedCrcDiffersIsExtractedAgain) {
    installed::Setup setup;
    makeComponentArchive(setup);
    auto comp = setup.component({{"Archive", "a.zip"}});
    ASSERT_EQ(text(setup.install(*comp)), "");

    // The archive still holds the same program, so the longer file on disk is what gives the
    // change away.
    testsupport::writeFile(setup.inRoot("bin/prog"), kProgram + "# changed on disk\n");
    const ino_t changedInode = inodeOf(setup.inRoot("bin/prog"));
    // A new archive whose notes differ in content but not in size.
    std::string newNotes = kNotes;
    // One letter changes, so the size stays the same and a check by size alone would keep the old
    // notes.
    newNotes[0] = 'N';
    setup.writeFile("docs/read me.txt", newNotes);
    setup.zip("b.zip", {"docs/read me.txt"});
    // The names are split at the comma and extracted in order, so the notes of b.zip replace those
    // of a.zip.
    auto update = setup.component({{"Archive", "a.zip, b.zip"}});

    ASSERT_EQ(text(setup.install(*update)), "");
    EXPECT_EQ(readFile(setup.inRoot("bin/prog")), kProgram);
    EXPECT_NE(inodeOf(setup.inRoot("bin/prog")), changedInode);
    EXPECT_EQ(readFile(setup.inRoot("docs/read me.txt")), newNotes);
    EXPECT_NE(setup.log().find("read%20me.txt   " + crcOf(newNotes) + "\n"), std::string::npos);
}


// Guards against looking files up through a directory remembered from an earlier run. After the
// rename such a handle would still lead to docs.old, find the notes there and skip them, leaving
// the new docs empty.
TEST(ProductInstall, AFileWhoseDirectoryWasMovedAwaySinceTheLastInstallIsExtractedAgain) {
    installed::Setup setup;
    setup.writeFile("docs/read me.txt", kNotes);
    setup.zip("docs.zip", {"docs/", "docs/read me.txt"});
    auto comp = setup.component({{"Archive", "docs.zip"}});
    ASSERT_EQ(text(setup.install(*comp)), "");
    ASSERT_EQ(text(setup.install(*comp)), "");  // looks the file up in "docs"

    // The old directory, with its file, lives on elsewhere; an empty one takes its place.
    std::filesystem::rename(setup.inRoot("docs"), setup.inRoot("docs.old"));
    std::filesystem::create_directory(setup.inRoot("docs"));
    ASSERT_EQ(text(setup.install(*comp)), "");
    EXPECT_EQ(readFile(setup.inRoot("docs/read me.txt")), kNotes);
}

TEST(ProductInstall, ABusyFileIsMovedAsideAndReported) {
    installed::Setup setup;
    makeComponentArchive(setup);
    // Something that cannot be unlinked stands where the program goes.
    std::filesystem::create_directories(setup.inRoot("bin"));
    testsupport::writeFile(setup.inRoot("bin/prog"), "in use");
    // Must be set up before install(), which then meets an entry it cannot unlink.
    unziptest::BusyEntry busy("prog");
    auto comp = setup.component({{"Archive", "a.zip"}});

    EXPECT_EQ(text(setup.install(*comp)), "");
    // The old file is renamed to prog.deleteme and the new one takes its name. This still counts
    // as success, so the flag is how a caller learns of it.
    EXPECT_EQ(unzipRename, 1);
    EXPECT_EQ(readFile(setup.inRoot("bin/prog")), kProgram);
    EXPECT_EQ(readFile(setup.inRoot("bin/prog.deleteme")), "in use");
    EXPECT_NE(setup.log().find(setup.root() + "/bin/prog   " + crcOf(kProgram) + "\n"), std::string::npos);
}

// A bad member must leave neither a file nor a record, since a record would claim that the path
// was installed.
TEST(ProductInstall, AMemberWhoseDataDoesNotMatchItsCrcIsNeverRecorded) {
    installed::Setup setup;
    std::filesystem::create_directories(setup.source());
    unziptest::makeCraftedZip("bad_crc", setup.source() + "/bad.zip");
    auto comp = setup.component({{"Archive", "bad.zip"}});

    EXPECT_EQ(text(setup.install(*comp)), "Severe error found in zip archive\n");
    EXPECT_FALSE(fileExists(setup.inRoot("bad.txt")));
    EXPECT_EQ(setup.log().find("bad.txt"), std::string::npos);
}

TEST(ProductInstall, AnEmptyCrcMemberThatFailsLeavesNoRecordOfTheFileItsNameHolds) {
    installed::Setup setup;
    std::filesystem::create_directories(setup.source());
    unziptest::makeCraftedZip("zero_crc_with_data", setup.source() + "/zero.zip");
    // The member has the same name as this file, which was there before the installation. The
    // failed extraction must leave its content alone, and the log must not list it as installed.
    testsupport::writeFile(setup.inRoot("admin.conf"), "the administrator's own\n");
    auto comp = setup.component({{"Archive", "zero.zip"}});

    EXPECT_EQ(text(setup.install(*comp)), "Severe error found in zip archive\n");
    EXPECT_EQ(readFile(setup.inRoot("admin.conf")), "the administrator's own\n");
    EXPECT_EQ(setup.log().find("admin.conf"), std::string::npos);
}

TEST(ProductInstall, AFileLogThatCannotBeSavedFailsTheInstallation) {
    installed::Setup setup;
    makeComponentArchive(setup);
    // Creates a non-empty directory at the log's own path. It can neither be opened for writing
    // nor be replaced by renaming a file over it, so saving fails even though the archive is good.
    std::filesystem::create_directories(setup.logPath() + "/in the way");
    auto comp = setup.component({{"Archive", "a.zip"}});

    std::string message = text(setup.install(*comp));
    // rfind with position 0 tests for a prefix; the system's reason after the colon is left open
    // and printed on failure.
    EXPECT_EQ(message.rfind("Cannot save the file log " + setup.logPath() + ": ", 0), 0u) << message;
}

TEST(ProductInstall, AFileLogNameThatLeadsOutOfTheSetupDirectoryIsRefused) {
    installed::Setup setup;
    makeComponentArchive(setup);
    // Taken from root/setup, the two steps up lead past the server root to the temporary
    // directory, which is where the last check looks for the file.
    auto comp = fixture::product({{"NickName", "comp"}, {"LogFile", "../../outside.log"}, {"Archive", "a.zip"}});
    EXPECT_EQ(text(setup.install(*comp)),
              "The file log name ../../outside.log leads out of " + setup.inRoot("setup") + "\n");
    EXPECT_FALSE(fileExists(setup.path("outside.log")));
}

TEST(ProductInstall, ExtractionFailuresGiveTheMessageOfTheExitCode) {
    installed::Setup setup;
    std::filesystem::create_directories(setup.source());
    testsupport::writeFile(setup.source() + "/text.zip", "this is not a zip archive\n");
    unziptest::makeCraftedZip("truncated_member_data", setup.source() + "/truncated.zip");
    unziptest::makeCraftedZip("encrypted_only", setup.source() + "/encrypted.zip");
    unziptest::makeCraftedZip("bad_crc", setup.source() + "/bad.zip");
    // A missing archive, a file that is no archive, damaged data, a truncated member and an
    // archive with nothing but encrypted members reach different exit codes. Two of them share the
    // "Severe error" text. Nothing creates missing.zip.
    const struct {
        const char* archive;
        const char* message;
    } cases[] = {
        {"missing.zip", "Zip archive not found\n"},
        {"text.zip", "Severe error found in zip archive\n"},
        {"bad.zip", "Severe error found in zip archive\n"},
        {"truncated.zip", "Unexpected EOF during archive processing\n"},
        {"encrypted.zip", "No file found in zip archive\n"},
    };
    for (const auto& c : cases) {
        auto comp = setup.component({{"Archive", c.archive}});
        EXPECT_EQ(text(setup.install(*comp)), c.message) << c.archive;
    }
}

// The good archive comes second on purpose: had the loop gone on after the error, bin/prog would
// exist.
TEST(ProductInstall, InstallingStopsAtTheFirstFailingArchive) {
    installed::Setup setup;
    makeComponentArchive(setup);
    auto comp = setup.component({{"Archive", "missing.zip, a.zip"}});

    EXPECT_EQ(text(setup.install(*comp)), "Zip archive not found\n");
    EXPECT_FALSE(fileExists(setup.inRoot("bin/prog")));
}

TEST(ProductInstall, AComponentWithoutArchiveExtractsNothing) {
    installed::Setup setup;
    auto comp = setup.component();
    EXPECT_EQ(text(setup.install(*comp)), "");
    // With nothing to extract, no empty log is left behind either.
    EXPECT_FALSE(fileExists(setup.logPath()));
}

// A setting is looked up in the answers section named after the component, then in the component's
// own keys. The top level of the answers is not consulted, and null answers leave just the
// component's keys.
TEST(ProductInstall, SettingsComeFromTheAnswersSectionFirstAndTheDestinationTakesTheFiles) {
    installed::Setup setup;
    makeComponentArchive(setup);
    std::filesystem::create_directories(setup.source() + "/pkg");
    std::filesystem::rename(setup.source() + "/a.zip", setup.source() + "/pkg/a.zip");
    // SourcePath is taken relative to the source directory, so the archive is read from
    // source/pkg/a.zip. The name other.zip is never used, because the answers override it.
    auto comp = setup.component({{"Archive", "other.zip"}, {"SourcePath", "pkg"}, {"Only", "info"}});
    InstallInfo answers;
    const std::string destination = setup.path("elsewhere");
    // The section is written once as COMP and once as comp; both must reach the component
    // nicknamed comp.
    answers.setSectionValue("COMP", "Archive", "a.zip");
    answers.setSectionValue("comp", "Destination", destination.c_str());
    answers.setValue("Only", "top level of the answers");

    EXPECT_STREQ(comp->setting(&answers, "Archive"), "a.zip");
    EXPECT_STREQ(comp->setting(&answers, "Only"), "info");
    EXPECT_EQ(comp->setting(&answers, "Absent"), nullptr);
    EXPECT_STREQ(comp->setting(nullptr, "Archive"), "other.zip");

    EXPECT_EQ(text(setup.install(*comp, &answers)), "");
    EXPECT_EQ(readFile(destination + "/bin/prog"), kProgram);
    // Destination moves the extracted files but not the log, which stays below the server root and
    // records the paths under the destination.
    EXPECT_FALSE(fileExists(setup.inRoot("bin/prog")));
    EXPECT_NE(setup.log().find(destination + "/bin/prog   " + crcOf(kProgram)), std::string::npos);
}

TEST(ProductInstall, WhenTheLogDirectoryCannotBeMadeTheArchiveIsStillExtracted) {
    installed::Setup setup;
    makeComponentArchive(setup);
    std::filesystem::create_directories(setup.inRoot("setup"));
    // A plain file at setup/comp blocks the log directory but not setup itself, so the lock can
    // still be taken. Unlike a log that cannot be saved, this does not fail the installation.
    testsupport::writeFile(setup.inRoot("setup/comp"), "a file where the file log's directory goes");
    auto comp = setup.component({{"Archive", "a.zip"}});

    EXPECT_EQ(text(setup.install(*comp)), "");
    EXPECT_EQ(readFile(setup.inRoot("bin/prog")), kProgram);
}

// Without the server root's lock nothing is extracted, and the message names the lock file.
TEST(ProductInstall, WithoutTheServerRootsLockNothingIsExtracted) {
    installed::Setup setup;
    makeComponentArchive(setup);
    // The obstacle is one level higher here: with setup a plain file, opening setup/.lock fails
    // with "Not a directory" before extraction begins.
    testsupport::writeFile(setup.inRoot("setup"), "a file where the setup directory goes");
    auto comp = setup.component({{"Archive", "a.zip"}});

    EXPECT_EQ(text(setup.install(*comp)), "Cannot lock " + setup.inRoot("setup/.lock") + ": Not a directory");
    EXPECT_FALSE(fileExists(setup.inRoot("bin/prog")));
}

TEST(ProductInstall, ArchiveSizeCountsWholeKilobytesPlusOneAndPrintsNothing) {
    installed::Setup setup;
    setup.writeFile("small.bin", std::string(1500, 'x'));
    setup.writeFile("big.bin", std::string(10 * 1024, 'y'));
    setup.zip("small.zip", {"small.bin"});
    setup.zip("big.zip", {"big.bin"});
    // A missing archive adds nothing and, like the others, prints nothing.
    auto comp = setup.component({{"Archive", "small.zip, missing.zip, big.zip"}});
    InstallInfo answers;

    // Runs in a child process so that its output can be captured; the lambda's return value
    // becomes the exit code.
    testsupport::ChildResult run = testsupport::runInChild([&] {
        int first = comp->archiveSizeKB(setup.source().c_str(), &answers);
        int second = comp->archiveSizeKB(setup.source().c_str(), &answers);
        // The 1500 bytes hold 1 whole kilobyte, plus 1 gives 2; the 10240 bytes hold 10, plus 1
        // gives 11. The total is 13, and asking twice must not add up.
        return first == 2 + 11 && second == first ? 0 : 1;
    });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(setup.component()->archiveSizeKB(setup.source().c_str(), &answers), 0);
}

TEST(ProductInstall, ArchiveSizesAddUpIn64BitsAndStopAtTheLargest) {
    installed::Setup setup;
    std::filesystem::create_directories(setup.source());
    unziptest::makeCraftedZip("member_of_4_tib", setup.source() + "/huge.zip");
    unziptest::makeCraftedZip("sizes_that_wrap", setup.source() + "/wrap.zip");
    InstallInfo answers;
    // 4 TiB is 2^42 bytes, or 2^32 KB, which is 4 << 30, plus the extra 1. A 32-bit result could
    // not hold it.
    EXPECT_EQ(setup.component({{"Archive", "huge.zip"}})->archiveSizeKB(setup.source().c_str(), &answers),
              (4LL << 30) + 1);
    // The sum of the member sizes stops at 2^64 - 1 bytes instead of wrapping. Divided by 1024
    // that is 2^54 - 1, and the extra 1 makes 2^54.
    EXPECT_EQ(setup.component({{"Archive", "wrap.zip"}})->archiveSizeKB(setup.source().c_str(), &answers),
              1LL << 54);
    // The limit applies to the bytes within one archive; the kilobyte totals of several archives
    // are still added.
    EXPECT_EQ(setup.component({{"Archive", "wrap.zip, huge.zip"}})->archiveSizeKB(setup.source().c_str(), &answers),
              (1LL << 54) + (4LL << 30) + 1);
}

TEST(ProductInstall, TheTarVariantRunsTheProgramInTheTargetWithoutAShell) {
    installed::Setup setup;
    setup.writeFile("from tar.txt", "untarred\n");
    // A shell would split this name at the semicolon and run "touch injected.tar" in the target.
    // Passed as a single argument, it is just a file name.
    const std::string archive = setup.path("odd; touch injected.tar");
    ASSERT_EQ(testsupport::runCommand({"tar", "cf", archive, "-C", setup.files(), "from tar.txt"}).exitCode, 0);
    auto comp = setup.component();

    EXPECT_EQ(text(comp->extractArchive(setup.root().c_str(), archive.c_str(), "tar", nullptr)), "");
    EXPECT_EQ(readFile(setup.inRoot("from tar.txt")), "untarred\n");
    EXPECT_FALSE(fileExists(setup.inRoot("injected.tar")));
    // A failing tar program yields one fixed message, not the zip texts above.
    EXPECT_EQ(text(comp->untarArchive(setup.root().c_str(), setup.path("missing.tar").c_str(), "tar",
                                      EXTRACT_FLAGS, nullptr)),
              "Error untarring archive");
}
