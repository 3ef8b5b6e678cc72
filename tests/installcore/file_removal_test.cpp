#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include <sys/stat.h>
#include <unistd.h>

#include "foundation/make_directories.h"
#include "installcore/safe_directories.h"
#include "installed_files_fixture.h"

using installed::text;
using testsupport::fileExists;
using testsupport::readFile;

namespace {

bool exists(const std::string& path) {
    std::error_code ignored;
    return std::filesystem::symlink_status(path, ignored).type() != std::filesystem::file_type::not_found;
}

/// bin/ with a program and a link, lib/ with a file and lib/sub/ with another, and a top-level file.
std::unique_ptr<Product> installTree(const installed::Setup& setup, fixture::Keys keys = {}) {
    setup.writeFile("bin/prog", "program\n", 0755);
    setup.writeLink("bin/link", "prog");
    setup.writeFile("lib/a.so", "library\n");
    setup.writeFile("lib/sub/b.so", "deeper library\n");
    setup.writeFile("top.txt", "top\n");
    setup.zip("a.zip", {"bin/", "bin/prog", "bin/link", "lib/", "lib/a.so", "lib/sub/", "lib/sub/b.so", "top.txt"});
    keys.push_back({"Archive", "a.zip"});
    auto comp = setup.component(keys);
    EXPECT_EQ(text(setup.install(*comp)), "");
    return comp;
}

}  // namespace

TEST(FileRemoval, EveryLoggedFileAndEmptiedDirectoryGoesWithTheLog) {
    installed::Setup setup;
    std::filesystem::create_directories(setup.inRoot("lib"));  // existed before: recorded all the same
    testsupport::writeFile(setup.inRoot("bin-user.txt"), "not installed\n");
    auto comp = installTree(setup);

    EXPECT_EQ(comp->removeFiles(setup.root().c_str()), 0);
    for (const char* gone : {"bin/prog", "bin/link", "bin", "lib/a.so", "lib/sub/b.so", "lib/sub", "lib", "top.txt"}) {
        EXPECT_FALSE(exists(setup.inRoot(gone))) << gone;
    }
    EXPECT_FALSE(exists(setup.logPath()));
    EXPECT_TRUE(fileExists(setup.inRoot("bin-user.txt")));
}

// Without the server root's lock nothing is removed, and the file log is kept.
TEST(FileRemoval, WithoutTheServerRootsLockNothingIsRemoved) {
    installed::Setup setup;
    auto comp = installTree(setup);
    std::filesystem::remove(setup.inRoot("setup/.lock"));
    std::filesystem::create_directory(setup.inRoot("setup/.lock"));

    EXPECT_EQ(comp->removeFiles(setup.root().c_str()), 1);
    EXPECT_TRUE(exists(setup.inRoot("bin/prog")));
    EXPECT_TRUE(exists(setup.logPath()));
}

TEST(FileRemoval, ADirectoryThatIsNotEmptyStays) {
    installed::Setup setup;
    auto comp = installTree(setup);
    testsupport::writeFile(setup.inRoot("lib/sub/user.data"), "made later\n");

    comp->removeFiles(setup.root().c_str());
    EXPECT_TRUE(fileExists(setup.inRoot("lib/sub/user.data")));
    EXPECT_FALSE(exists(setup.inRoot("lib/sub/b.so")));
    EXPECT_FALSE(exists(setup.inRoot("lib/a.so")));
    EXPECT_FALSE(exists(setup.inRoot("bin")));
}

TEST(FileRemoval, KeptFilesAndDirectoriesStay) {
    installed::Setup setup;
    auto comp = installTree(setup, {{"KeepFiles", "BIN/PROG"}, {"KeepDirectories", "lib/"}});

    comp->removeFiles(setup.root().c_str());
    EXPECT_TRUE(fileExists(setup.inRoot("bin/prog")));
    EXPECT_FALSE(exists(setup.inRoot("bin/link")));
    // The kept directory and the files directly in it stay; its subdirectories' files do not.
    EXPECT_TRUE(fileExists(setup.inRoot("lib/a.so")));
    EXPECT_FALSE(exists(setup.inRoot("lib/sub/b.so")));
    EXPECT_FALSE(exists(setup.inRoot("lib/sub")));
    EXPECT_FALSE(exists(setup.inRoot("top.txt")));
}

TEST(FileRemoval, APathWithABlankIsRemovedAsItselfAndNothingElse) {
    installed::Setup setup;
    setup.writeFile("dir/a b.txt", "installed\n");
    setup.zip("a.zip", {"dir/a b.txt"});
    std::filesystem::create_directories(setup.inRoot("dir"));
    testsupport::writeFile(setup.inRoot("dir/a"), "unrelated\n");
    auto comp = setup.component({{"Archive", "a.zip"}});
    ASSERT_EQ(text(setup.install(*comp)), "");
    ASSERT_EQ(setup.log(), "%" + setup.root() + "/dir/a%20b.txt   " + installed::crcOf("installed\n") + "\n");

    comp->removeFiles(setup.root().c_str());
    EXPECT_FALSE(exists(setup.inRoot("dir/a b.txt")));
    EXPECT_EQ(readFile(setup.inRoot("dir/a")), "unrelated\n");
}

TEST(FileRemoval, NothingOutsideTheServerRootOrDestinationIsTouchedAndNoLinkIsFollowed) {
    installed::Setup setup;
    const std::string outside = setup.path("outside");
    std::filesystem::create_directories(outside + "/dir");
    testsupport::writeFile(outside + "/victim", "not ours\n");
    testsupport::writeFile(outside + "/dir/victim", "not ours either\n");
    std::filesystem::create_symlink(outside + "/victim", setup.inRoot("file-link"));
    std::filesystem::create_symlink(outside + "/dir", setup.inRoot("dir-link"));
    std::filesystem::create_directories(setup.path("root-sibling"));
    testsupport::writeFile(setup.path("root-sibling/file"), "prefix but not below\n");
    std::filesystem::create_directories(setup.logPath().substr(0, setup.logPath().rfind('/')));
    const std::string root = setup.root();
    testsupport::writeFile(setup.logPath(), outside + "/victim   1\n" +
                                                root + "/../outside/victim   2\n" +
                                                root + "-sibling/file   3\n" +
                                                root + "/dir-link/victim   4\n" +
                                                root + "/dir-link/   0\n" +
                                                root + "/file-link   5\n" + outside + "/gone   6\n" +
                                                root + "   0\n" + root + "/   0\n");
    auto comp = setup.component();

    // What removal never touches is named with why; it does not keep the log.
    std::vector<Product::EntryLeft> refused;
    EXPECT_EQ(comp->removeFiles(root.c_str(), &refused), 0);
    EXPECT_FALSE(exists(setup.logPath()));
    std::vector<std::string> named;
    for (const Product::EntryLeft& entry : refused) {
        named.push_back(entry.path + ": " + entry.reason);
    }
    const std::string away = ": it lies outside the server root and the component's destination";
    const std::string linked = ": a directory on its way is a symbolic link";
    EXPECT_THAT(named, testing::UnorderedElementsAre(outside + "/victim" + away, root + "/../outside/victim" + away,
                                                     root + "-sibling/file" + away, root + away, root + "/" + away,
                                                     root + "/dir-link/victim" + linked, root + "/dir-link/" + linked));
    EXPECT_EQ(readFile(outside + "/victim"), "not ours\n");
    EXPECT_EQ(readFile(outside + "/dir/victim"), "not ours either\n");
    EXPECT_TRUE(fileExists(setup.path("root-sibling/file")));
    EXPECT_TRUE(exists(setup.inRoot("dir-link")));
    EXPECT_FALSE(exists(setup.inRoot("file-link")));  // the link itself is an installed entry
    EXPECT_TRUE(exists(root));
}

// A log that names nothing inside the root or the destination belongs to a root that was
// moved or copied: what it names that is still there keeps the log.
TEST(FileRemoval, ALogWithNothingInsideKeepsWhatItNames) {
    installed::Setup setup;
    const std::string moved = setup.path("moved");
    std::filesystem::create_directories(moved);
    testsupport::writeFile(moved + "/file", "installed\n");
    std::filesystem::create_directories(setup.logPath().substr(0, setup.logPath().rfind('/')));
    testsupport::writeFile(setup.logPath(), moved + "/file   1\n" + moved + "/gone   2\n");

    std::vector<Product::EntryLeft> refused;
    EXPECT_EQ(setup.component()->removeFiles(setup.root().c_str(), &refused), 1);
    EXPECT_TRUE(refused.empty());
    EXPECT_TRUE(fileExists(setup.logPath()));
    EXPECT_TRUE(fileExists(moved + "/file"));
}

TEST(FileRemoval, TheComponentsOwnDestinationIsCleanedToo) {
    installed::Setup setup;
    const std::string destination = setup.path("dest");
    setup.writeFile("d/file", "in the destination\n");
    setup.zip("a.zip", {"d/", "d/file"});
    auto comp = setup.component({{"Archive", "a.zip"}, {"Destination", destination.c_str()}, {"KeepFiles", "d/file"}});
    ASSERT_EQ(text(setup.install(*comp)), "");
    ASSERT_TRUE(fileExists(destination + "/d/file"));

    comp->removeFiles(setup.root().c_str());
    // Kept-file names are relative to the directory the file lies in.
    EXPECT_TRUE(fileExists(destination + "/d/file"));
    comp->info()->removeList("KeepFiles");
    testsupport::writeFile(setup.logPath(), destination + "/d/file   1\n" + destination + "/d/   0\n");
    comp->removeFiles(setup.root().c_str());
    EXPECT_FALSE(exists(destination + "/d"));
}

TEST(FileRemoval, WithoutALogNothingHappens) {
    installed::Setup setup;
    testsupport::writeFile(setup.inRoot("file"), "stays\n");
    EXPECT_EQ(setup.component()->removeFiles(setup.root().c_str()), 0);
    EXPECT_EQ(fixture::product({{"NickName", "nolog"}})->removeFiles(setup.root().c_str()), 0);
    EXPECT_TRUE(fileExists(setup.inRoot("file")));
}

TEST(FileRemoval, ThePostUninstallProgramIsMovedIntoTheServerRootFirst) {
    installed::Setup setup;
    setup.writeFile("bin/postun", "#!/bin/sh\n", 0755);
    setup.zip("a.zip", {"bin/", "bin/postun"});
    auto comp = setup.component({{"Archive", "a.zip"}, {"PostUnInstall", "bin/postun"}});
    ASSERT_EQ(text(setup.install(*comp)), "");

    comp->removeFiles(setup.root().c_str());
    EXPECT_STREQ(comp->get("PostUnInstall"), setup.inRoot("postun-post").c_str());
    EXPECT_EQ(readFile(setup.inRoot("postun-post")), "#!/bin/sh\n");
    EXPECT_FALSE(exists(setup.inRoot("bin")));

    VRString absolute(setup.inRoot("elsewhere/run-me").c_str());
    comp->renamePostUninstall(setup.root().c_str(), absolute);
    EXPECT_STREQ(absolute.data(), setup.inRoot("run-me-post").c_str());  // a missing program is not reported
}

TEST(FileRemoval, RecordedNamesThatLeadOutOfTheServerRootAreRefused) {
    installed::Setup setup;
    std::filesystem::create_directories(setup.path("outside"));
    testsupport::writeFile(setup.path("outside/victim.txt"), setup.inRoot("precious") + "   0\n");
    testsupport::writeFile(setup.inRoot("precious"), "stays\n");
    testsupport::writeFile(setup.path("outside/program"), "#!/bin/sh\n");
    std::filesystem::create_directories(setup.inRoot("setup"));
    auto comp = fixture::product({{"NickName", "comp"},
                                  {"LogFile", "../../outside/victim.txt"},
                                  {"PostUnInstall", "../outside/program"}});

    EXPECT_EQ(comp->removeFiles(setup.root().c_str()), 0);
    EXPECT_EQ(readFile(setup.path("outside/victim.txt")), setup.inRoot("precious") + "   0\n");
    EXPECT_EQ(readFile(setup.inRoot("precious")), "stays\n");
    EXPECT_EQ(readFile(setup.path("outside/program")), "#!/bin/sh\n");
    EXPECT_STREQ(comp->get("PostUnInstall"), "");  // not run either

    for (const std::string& outside : {setup.path("outside/program"), std::string("/etc/../bin/true")}) {
        VRString program(outside.c_str());
        comp->renamePostUninstall(setup.root().c_str(), program);
        EXPECT_EQ(program.data(), nullptr) << outside;
    }
    EXPECT_TRUE(fileExists(setup.path("outside/program")));
}

namespace {

/// Below a fresh directory: "safe" (root's), "open/inner" (open/ written by root's group),
/// "sticky" (root's, anyone may write, with the sticky bit, as /tmp) holding "inner"
/// (root's), nobody's "own" and nobody's link "link" to safe; root's links "roots" (to
/// safe), "back" (to safe/../roots), "to-open" (to open/inner) and "to-sticky" (to
/// sticky); nobody's link "theirs" to safe; the link "loop" to itself; the file "file".
void makeWays(const testsupport::TempDir& dir) {
    namespace fs = std::filesystem;
    fs::create_directories(dir.file("safe"));
    fs::create_directories(dir.file("open/inner"));
    ASSERT_EQ(chmod(dir.file("open").c_str(), 0775), 0);
    fs::create_directories(dir.file("sticky/inner"));
    fs::create_directories(dir.file("sticky/own"));
    ASSERT_EQ(chmod(dir.file("sticky").c_str(), 01777), 0);
    ASSERT_EQ(chown(dir.file("sticky/own").c_str(), 65534, 65534), 0);
    fs::create_directory_symlink(dir.file("safe"), dir.file("sticky/link"));
    ASSERT_EQ(lchown(dir.file("sticky/link").c_str(), 65534, 65534), 0);
    fs::create_directory_symlink(dir.file("safe"), dir.file("roots"));
    fs::create_directory_symlink("safe/../roots", dir.file("back"));
    fs::create_directory_symlink(dir.file("safe"), dir.file("theirs"));
    ASSERT_EQ(lchown(dir.file("theirs").c_str(), 65534, 65534), 0);
    fs::create_directory_symlink("open/inner", dir.file("to-open"));
    fs::create_directory_symlink("sticky", dir.file("to-sticky"));
    fs::create_directory_symlink("loop", dir.file("loop"));
    testsupport::writeFile(dir.file("file"), "x");
}

}  // namespace

// A place is judged as its path is written, through the links on its way: a destination
// before removal enters it, a server root or a destination before setup makes it. A
// directory others may write passes on the way to a place, never as the place itself.
TEST(ExistingDirectory, IsJudgedThroughEveryLinkOnItsWay) {
    testsupport::TempDir dir;
    makeWays(dir);
    const struct {
        const char* path;
        DirectoryWay way;
        const char* place;  ///< the end of the place named
    } cases[] = {
        {"safe", DirectoryWay::safe, ""},
        {"roots", DirectoryWay::safe, ""},
        {"back/", DirectoryWay::safe, ""},
        {"theirs", DirectoryWay::unsafe, "/theirs"},
        {"open/inner", DirectoryWay::unsafe, "/open"},
        {"to-open", DirectoryWay::unsafe, "/open"},
        {"gone/safe", DirectoryWay::missing, "/gone"},
        {"loop", DirectoryWay::missing, "/loop"},
        {"sticky/inner", DirectoryWay::safe, ""},
        {"to-sticky/inner", DirectoryWay::safe, ""},
        {"sticky", DirectoryWay::unsafe, "/sticky"},
        {"to-sticky", DirectoryWay::unsafe, "/sticky"},
        {"sticky/inner/..", DirectoryWay::unsafe, "/sticky"},
        {"sticky/own", DirectoryWay::unsafe, "/sticky/own"},
        {"sticky/link", DirectoryWay::unsafe, "/sticky/link"},
        {"sticky/link/", DirectoryWay::unsafe, "/sticky/link"},
    };
    for (const auto& c : cases) {
        JudgedDirectory judged = judgeExistingDirectory(dir.file(c.path).c_str());
        EXPECT_EQ(judged.way, c.way) << c.path;
        std::string place = judged.place.data() ? judged.place.data() : "";
        EXPECT_THAT(place, testing::EndsWith(c.place)) << c.path;
        EXPECT_EQ(place.empty(), c.place[0] == '\0') << c.path;
    }
}

// setup makes the missing part of a place on the same walk that judges the way to it: each
// directory judged as it is reached or made, the links of root's followed, nothing made
// below a directory or link that others can change.
TEST(ExistingDirectory, IsMadeOnTheWayItIsJudged) {
    const struct {
        const char* path;
        int code;
        const char* unsafe;  ///< the end of the place named; empty: none
        const char* made;    ///< where the place is then; empty: nowhere
    } cases[] = {
        {"safe/new/deeper", MKDIRS_DONE, "", "safe/new/deeper"},
        {"roots/new", MKDIRS_DONE, "", "safe/new"},
        {"sticky/new", MKDIRS_DONE, "", "sticky/new"},
        {"to-sticky/inner/new", MKDIRS_DONE, "", "sticky/inner/new"},
        {"sticky", 0, "/sticky", ""},
        {"theirs/new", 0, "/theirs", ""},
        {"sticky/link/new", 0, "/sticky/link", ""},
        {"sticky/own/new", 0, "/sticky/own", ""},
        {"open/new", 0, "/open", ""},
        {"file/new", MKDIRS_NOT_A_DIRECTORY, "", ""},
    };
    for (const auto& c : cases) {
        testsupport::TempDir dir;
        makeWays(dir);
        MadeDirectories made = makeDirectoriesSafely(dir.file(c.path).c_str());
        EXPECT_EQ(made.code, c.code) << c.path;
        std::string unsafe = made.unsafe.data() ? made.unsafe.data() : "";
        EXPECT_THAT(unsafe, testing::EndsWith(c.unsafe)) << c.path;
        EXPECT_EQ(unsafe.empty(), c.unsafe[0] == '\0') << c.path;
        if (c.made[0] != '\0') {
            struct stat status {};
            EXPECT_EQ(lstat(dir.file(c.made).c_str(), &status), 0) << c.path;
            EXPECT_TRUE(S_ISDIR(status.st_mode)) << c.path;
            EXPECT_EQ(status.st_mode & 07777, 0755u) << c.path;
        } else if (std::string(c.path).find("/new") != std::string::npos) {
            EXPECT_FALSE(exists(dir.file(c.path))) << c.path;
        }
    }
}
