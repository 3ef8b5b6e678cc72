// The extractor in a tree where the servers' user (nobody) owns a directory and may rename
// any entry of it, root's directories included.
#include "unzip_test_support.h"

#include "support/child_process.h"
#include "support/file_text.h"
#include "support/isolation.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>

using testsupport::TempDir;
using unziptest::extract;

namespace {

constexpr char kMoved[] =
    "it lies in another user's directory, where that user could have moved it; give it to that user, or remove it";

mode_t modeOf(const std::string& path) {
    struct stat status = {};
    EXPECT_EQ(lstat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

/// Nobody's web/ in the target; web/samples of samplesOwner's (none with withSamples false);
/// root's 0700 web/secrets.
void makeWeb(const TempDir& target, uid_t samplesOwner, bool withSamples = true) {
    ASSERT_EQ(chmod(target.path().c_str(), 0755), 0);
    ASSERT_EQ(mkdir(target.file("web").c_str(), 0755), 0);
    ASSERT_EQ(chown(target.file("web").c_str(), testsupport::NOBODY_UID, testsupport::NOGROUP_GID), 0);
    if (withSamples) {
        ASSERT_EQ(mkdir(target.file("web/samples").c_str(), 0755), 0);
        ASSERT_EQ(chown(target.file("web/samples").c_str(), samplesOwner, samplesOwner), 0);
    }
    ASSERT_EQ(mkdir(target.file("web/secrets").c_str(), 0700), 0);
}

/// An archive of the directory web/samples/ (0755) and the file web/samples/x.
std::string samplesArchive(const TempDir& source) {
    EXPECT_EQ(mkdir(source.file("web").c_str(), 0755), 0);
    EXPECT_EQ(mkdir(source.file("web/samples").c_str(), 0755), 0);
    EXPECT_TRUE(testsupport::writeFile(source.file("web/samples/x"), "sample\n"));
    unziptest::runZip(source.path(), {"a.zip", "web/samples/", "web/samples/x"});
    return source.file("a.zip");
}

// Root's web/samples in nobody's web/: nothing is written there, and the run names it and
// says what to do.
TEST(UnzipMovedDirectory, WritesNothingInRootsDirectoryInAnotherUsersOwn) {
    TempDir source, target;
    std::string archive = samplesArchive(source);
    ASSERT_NO_FATAL_FAILURE(makeWeb(target, 0));

    testsupport::ChildResult run = testsupport::runInChild([&] { return extract(archive, target.path(), nullptr); });
    EXPECT_EQ(run.exitCode, 2);
    std::string refusal = "error:  refusing to write in " + target.file("web/samples") + ": " + kMoved + "\n";
    EXPECT_EQ(run.out, refusal + refusal);
    EXPECT_FALSE(testsupport::fileExists(target.file("web/samples/x")));
}

// A missing web/samples in nobody's web/ is made nobody's, in web/'s group, and written in.
TEST(UnzipMovedDirectory, ADirectoryMadeInAnotherUsersIsThatUsers) {
    TempDir source, target;
    std::string archive = samplesArchive(source);
    ASSERT_NO_FATAL_FAILURE(makeWeb(target, 0, false));

    testsupport::ChildResult run = testsupport::runInChild([&] { return extract(archive, target.path(), nullptr); });
    EXPECT_EQ(run.exitCode, 0) << run.out;
    struct stat status = {};
    ASSERT_EQ(lstat(target.file("web/samples").c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, testsupport::NOBODY_UID);
    EXPECT_EQ(status.st_gid, testsupport::NOGROUP_GID);
    EXPECT_EQ(testsupport::readFile(target.file("web/samples/x")), "sample\n");
}

// Nobody's web/samples, extracted into; nobody then renames it away and root's 0700
// web/secrets into its place before the directories get their permissions: those of
// web/samples/ are not given to root's directory.
TEST(UnzipMovedDirectory, GivesNoPermissionsToRootsDirectoryMovedIntoThePlaceOfOneExtracted) {
    TempDir source, target;
    std::string archive = samplesArchive(source);
    ASSERT_NO_FATAL_FAILURE(makeWeb(target, testsupport::NOBODY_UID));
    static std::string web;
    web = target.file("web");
    UnzipHooks hooks = {};
    hooks.structLength = sizeof hooks;
    hooks.fileBegin = [](const char* path, void*, unsigned long, long) {
        if (std::string(path) == web + "/samples/x") {
            testsupport::ChildResult moved =
                testsupport::runAsNobody("cd \"$1\" && mv samples away && mv secrets samples", {web});
            return moved.exitCode == 0 ? 0 : 1;
        }
        return 0;
    };

    testsupport::ChildResult run = testsupport::runInChild([&] { return extract(archive, target.path(), &hooks); });
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.out, "error:  refusing to write in " + target.file("web/samples") + ": " + kMoved + "\n");
    EXPECT_EQ(modeOf(target.file("web/samples")), 0700u);
    EXPECT_EQ(testsupport::readFile(target.file("web/away/x")), "sample\n");
}

}  // namespace
