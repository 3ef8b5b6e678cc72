/*
 * Exercises the helpers that create, inspect and delete directories, each on a fresh temporary
 * tree. Their results differ in kind: httpconf_mkdir_p gives null or a message, httpconf_mkdir and
 * httpconf_rmdir give 0 or -1, and httpconf_isempty and httpconf_exists answer 1 or 0. Several
 * tests place a link to an outside directory and check that the outside stays as it was.
 */
#include <cerrno>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "file_modes.h"
#include "support/file_text.h"
#include "support/temp_dir.h"
#include "web-preinstall/install_directories.h"

namespace {

using testsupport::TempDir;
using testsupport::writeFile;

TEST(MkdirP, CreatesTheMissingDirectoriesOnly) {
    TempDir dir;
    // An uncommon mode, so that a change to the directory that already exists would show at the
    // end.
    ASSERT_EQ(chmod(dir.path().c_str(), 0751), 0);
    std::string deep = dir.file("a/b/c");
    EXPECT_EQ(httpconf_mkdir_p(deep.c_str(), 0750), nullptr);
    EXPECT_EQ(modeOf(dir.file("a")), 0750u);
    EXPECT_EQ(modeOf(deep), 0750u);
    // Existing prefixes keep their modes.
    EXPECT_EQ(httpconf_mkdir_p((deep + "/d/").c_str(), 0700), nullptr);
    EXPECT_EQ(modeOf(dir.path()), 0751u);
    EXPECT_EQ(modeOf(deep), 0750u);
    EXPECT_EQ(modeOf(deep + "/d"), 0700u);
}

TEST(MkdirP, NamesThePrefixThatFailed) {
    TempDir dir;
    ASSERT_TRUE(writeFile(dir.file("file"), "x"));
    // The message names the first prefix that could not be made, "file/sub", and not the whole
    // path asked for.
    std::string expected = "mkdir " + dir.file("file/sub") + " failed (Not a directory)";
    EXPECT_STREQ(httpconf_mkdir_p(dir.file("file/sub/deeper").c_str(), 0755), expected.c_str());
    // The name is far over the system's limits, and the message must still carry all 5000
    // characters uncut.
    EXPECT_STREQ(httpconf_mkdir_p(std::string(5000, 'a').c_str(), 0755),
                 ("mkdir " + std::string(5000, 'a') + " failed (File name too long)").c_str());
}

TEST(Mkdir, SetsTheModeOnAnExistingDirectoryButNotThroughALink) {
    TempDir dir;
    ASSERT_EQ(mkdir(dir.file("d").c_str(), 0755), 0);
    EXPECT_EQ(httpconf_mkdir(dir.file("d").c_str(), 0711), 0);
    EXPECT_EQ(modeOf(dir.file("d")), 0711u);
    ASSERT_EQ(mkdir(dir.file("outside").c_str(), 0755), 0);
    ASSERT_EQ(symlink(dir.file("outside").c_str(), dir.file("link").c_str()), 0);
    // A link counts as success although nothing is changed, so 0 does not prove that the mode was
    // set.
    EXPECT_EQ(httpconf_mkdir(dir.file("link").c_str(), 0700), 0);
    EXPECT_EQ(modeOf(dir.file("outside")), 0755u);
    EXPECT_EQ(httpconf_mkdir(dir.file("missing/x").c_str(), 0700), -1);
}

TEST(IsEmpty, CountsHiddenFilesAndRefusesMissingDirectories) {
    TempDir dir;
    EXPECT_EQ(httpconf_isempty(dir.path().c_str()), 1);
    ASSERT_TRUE(writeFile(dir.file(".hidden"), ""));
    EXPECT_EQ(httpconf_isempty(dir.path().c_str()), 0);
    // A missing directory gives the same 0 as one with entries, so callers can't tell the two
    // apart by this answer.
    EXPECT_EQ(httpconf_isempty(dir.file("missing").c_str()), 0);
    EXPECT_EQ(httpconf_exists(dir.file(".hidden").c_str()), 1);
    EXPECT_EQ(httpconf_exists(dir.file("missing").c_str()), 0);
}

TEST(Rmdir, RemovesLinksNotWhatTheyPointAt) {
    TempDir dir;
    ASSERT_EQ(mkdir(dir.file("other").c_str(), 0755), 0);
    ASSERT_TRUE(writeFile(dir.file("other/keep"), "x"));
    ASSERT_EQ(mkdir(dir.file("tree").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(dir.file("tree/sub").c_str(), 0755), 0);
    ASSERT_TRUE(writeFile(dir.file("tree/sub/file"), "x"));
    // A removal that followed this link would delete "other/keep".
    ASSERT_EQ(symlink(dir.file("other").c_str(), dir.file("tree/sub/link").c_str()), 0);
    EXPECT_EQ(httpconf_rmdir(dir.file("tree").c_str()), 0);
    EXPECT_FALSE(testsupport::fileExists(dir.file("tree")));
    EXPECT_TRUE(testsupport::fileExists(dir.file("other/keep")));
    EXPECT_EQ(httpconf_rmdir(dir.file("tree").c_str()), -1);
}

}  // namespace
