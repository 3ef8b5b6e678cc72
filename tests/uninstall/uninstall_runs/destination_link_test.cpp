// An uninstall that finds a symbolic link where a component's destination was.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include <sys/stat.h>
#include <unistd.h>

#include "installed_root.h"
#include "support/temp_dir.h"

namespace {

using uninstalltest::InstalledRoot;
namespace fs = std::filesystem;

/// The entries of the file log of tools, relative to its destination.
const char* const kToolsEntries[] = {"tools/", "tools/tool.txt", "bin/", "bin/post-tools.sh", "bin/preun-tools.sh",
                                     "bin/postun-tools.sh"};

// The destination of tools lies in a directory everyone may write, with the sticky bit
// (as /tmp). Root moves it into a directory of its own, out of nobody's reach, and a link
// to there is put where it was; or root lets everyone write the destination itself. Through
// nobody's link nothing is run (the failure prompt is answered yes); through nobody's link,
// or in a destination others may write, nothing is removed, and tools stays.
TEST(DestinationLink, IsFollowedOnlyWhenRootOrTheRunningUserPutItThere) {
    enum class Change { nobodysLink, rootsLink, openToAll };
    const struct {
        const char* name;
        Change change;
    } cases[] = {
        {"nobody's link", Change::nobodysLink},
        {"root's link", Change::rootsLink},
        {"a destination anyone may write, with the sticky bit", Change::openToAll},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir shared;
        ASSERT_EQ(chmod(shared.path().c_str(), 01777), 0);
        std::string destination = shared.file("tools");
        InstalledRoot installed(uninstalltest::RootSpelling{}, {"tools", destination});
        ASSERT_EQ(installed.error(), "");
        std::string roots = destination;
        if (c.change == Change::openToAll) {
            ASSERT_EQ(chmod(destination.c_str(), 01777), 0);
        } else {
            roots = installed.beside("roots");
            fs::copy(destination, roots, fs::copy_options::recursive);
            fs::remove_all(destination);
        }
        if (c.change == Change::nobodysLink) {
            testsupport::ChildResult planted = testsupport::runAsNobody("ln -s \"$1\" \"$2\"", {roots, destination});
            ASSERT_EQ(planted.exitCode, 0) << planted.err;
        } else if (c.change == Change::rootsLink) {
            fs::create_directory_symlink(roots, destination);
        }
        bool stays = c.change != Change::rootsLink;

        testsupport::ChildResult run = installed.uninstall({"-s", "-force"}, "y\n");
        EXPECT_EQ(run.exitCode, stays ? 1 : 0) << run.out;
        bool throughNobodysLink = c.change == Change::nobodysLink;
        std::vector<std::string> calls = installed.package().calls();
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "preun-tools"), throughNobodysLink ? 0 : 1);
        EXPECT_EQ(run.out.find("ERROR. Failure uninstalling Fixture Tools.") != std::string::npos, throughNobodysLink);
        for (const char* entry : kToolsEntries) {
            EXPECT_EQ(fs::exists(roots + "/" + entry), stays) << entry;
            std::string warning = "WARNING: " + destination + "/" + entry +
                                  " of Fixture Tools was not removed: a directory or link on its way can be changed "
                                  "by users other than root and the running user.\n";
            EXPECT_EQ(run.out.find(warning) != std::string::npos, stays) << run.out;
        }
        std::string kept = "ERROR: 6 installed files of Fixture Tools could not be removed; its records are kept.\n";
        EXPECT_EQ(run.out.find(kept) != std::string::npos, stays) << run.out;
        EXPECT_EQ(fs::exists(installed.file("setup/tools/tools.log")), stays);
        EXPECT_EQ(fs::exists(installed.file("setup/tools/tools.inf")), stays);
    }
}

// A destination inside the server root that another user was given: its entries belong to
// it, not to the root, so none is removed (the failure prompt of its program, not run, is
// answered yes), and tools stays.
TEST(DestinationLink, ADestinationInsideTheServerRootThatOthersCanChangeIsNotEmptiedByWayOfTheRoot) {
    InstalledRoot installed(uninstalltest::RootSpelling{}, {"tools", "docsarea"});
    ASSERT_EQ(installed.error(), "");
    std::string destination = installed.file("docsarea");
    ASSERT_EQ(chown(destination.c_str(), 65534, 65534), 0);

    testsupport::ChildResult run = installed.uninstall({"-s", "-force"}, "y\n");
    EXPECT_EQ(run.exitCode, 1) << run.out;
    for (const char* entry : kToolsEntries) {
        EXPECT_TRUE(fs::exists(destination + "/" + entry)) << entry;
        EXPECT_NE(run.out.find("WARNING: " + destination + "/" + entry +
                               " of Fixture Tools was not removed: a directory or link on its way can be changed "
                               "by users other than root and the running user.\n"),
                  std::string::npos)
            << run.out;
    }
    EXPECT_TRUE(fs::exists(installed.file("setup/tools/tools.log")));
    EXPECT_TRUE(fs::exists(installed.file("setup/tools/tools.inf")));
}

}  // namespace
