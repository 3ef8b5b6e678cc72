// web/ given to the servers' user (nobody), or root's web/ that nobody may write: nobody may
// rename any entry of it, root's directories included. nobody moves web/samples away and
// renames root's web/docs, which holds the site's kept page, to web/samples, or root's
// private directory to web/docs. Neither uninstall nor setup removes or writes anything
// below root's directory standing there.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "installed_root.h"
#include "servers_user.h"
#include "support/file_text.h"

namespace {

using testing::HasSubstr;
using testing::Not;
using uninstalltest::InstalledRoot;
using uninstalltest::OpenToNobody;
namespace fs = std::filesystem;

constexpr char kSitesPage[] = "<p>the site's own page</p>\n";
const std::vector<std::string> kNone;
const std::vector<std::string> kEveryDirectory = {"conf", "bin", "docs", "samples"};
constexpr char kMovable[] = "a directory on its way lies in another user's directory, where that user could have moved it";

/// Adds web/samples/keep.html (not kept) to webdocs' archive, and the lines to its
/// description; installs the root again with it, and edits the kept web/docs/keep.html.
void addSamples(const InstalledRoot& installed, const std::string& descriptionLines = "") {
    ASSERT_NO_FATAL_FAILURE(
        uninstalltest::addToArchive(installed, "webdocs", "web/samples/keep.html", "<p>sample</p>\n"));
    ASSERT_TRUE(setupprogram::replaceInFile(installed.package().path() + "/web/web.inf",
                                            "KeepFiles = web/docs/keep.html\n",
                                            "KeepFiles = web/docs/keep.html\n" + descriptionLines));
    setupprogram::RunResult again = installed.startSetup()->finish();
    ASSERT_EQ(again.exitCode, 0) << again.out;
    // The archive's own "uninstall" took the program's place again.
    fs::copy_file(UNINSTALL_PROGRAM, installed.program(), fs::copy_options::overwrite_existing);
    ASSERT_TRUE(fs::exists(installed.file("web/samples/keep.html")));
    testsupport::writeFile(installed.file("web/docs/keep.html"), kSitesPage);
}

/// Gives web/ and the directories named below it to nobody, and lets nobody reach them.
void giveWebToNobody(const InstalledRoot& installed, const std::vector<std::string>& below) {
    uninstalltest::giveToNobody(installed, "web");
    for (const std::string& name : below) {
        uninstalltest::giveToNobody(installed, "web/" + name);
    }
}

/// nobody moves web/samples away and renames web/docs to web/samples.
void moveDocsToSamplesAsNobody(const InstalledRoot& installed) {
    testsupport::ChildResult moved =
        testsupport::runAsNobody("cd \"$1\" && mv samples samples.away && mv docs samples", {installed.file("web")});
    ASSERT_EQ(moved.exitCode, 0) << moved.err;
}

/// The ways root's web/ lets nobody rename its entries.
const struct {
    const char* name;
    OpenToNobody how;
} kWebsOpenToNobody[] = {
    {"root's web/ of group nogroup, 0775", OpenToNobody::group},
    {"root's web/, 0777", OpenToNobody::others},
    {"root's web/, 0755 with nobody's ACL entry", OpenToNobody::acl},
};

// The moved directory: uninstall leaves the site's page now at web/samples/keep.html,
// names it, and keeps webdocs with its records; so it does in root's web/ that nobody may
// write. A web/ nobody owns all the way down: the sample goes as before.
TEST(MovedDirectory, UninstallRemovesNothingBelowRootsDirectoryThatNobodyCouldHaveMoved) {
    struct Case {
        std::string name;
        bool moved;  ///< nobody moves root's web/docs; else nobody owns all of web/
        std::optional<OpenToNobody> opened;  ///< how root's web/ lets nobody in; none: web/ is nobody's
    };
    std::vector<Case> cases = {
        {"root's web/docs renamed to web/samples by nobody", true, std::nullopt},
        {"web/ nobody's all the way down", false, std::nullopt},
    };
    for (const auto& web : kWebsOpenToNobody) {
        cases.push_back({std::string(web.name) + ", web/docs renamed by nobody", true, web.how});
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        InstalledRoot installed;
        ASSERT_EQ(installed.error(), "");
        ASSERT_NO_FATAL_FAILURE(addSamples(installed));
        if (c.opened) {
            ASSERT_NO_FATAL_FAILURE(uninstalltest::openToNobody(installed, "web", *c.opened));
        } else {
            ASSERT_NO_FATAL_FAILURE(giveWebToNobody(installed, c.moved ? kNone : kEveryDirectory));
        }
        if (c.moved) {
            ASSERT_NO_FATAL_FAILURE(moveDocsToSamplesAsNobody(installed));
        }

        testsupport::ChildResult run = installed.uninstall({"-s", "-force"}, "y\n");
        std::string sites = c.moved ? "web/samples/keep.html" : "web/docs/keep.html";
        EXPECT_EQ(testsupport::readFile(installed.file(sites)), kSitesPage);
        EXPECT_EQ(run.exitCode, c.moved ? 1 : 0) << run.out;
        std::string named = installed.file("web/samples/keep.html") + " was not removed: " + kMovable;
        if (c.moved) {
            EXPECT_THAT(run.out, HasSubstr("WARNING: " + installed.file("web/samples/keep.html") +
                                           " of Fixture Web Documents was not removed: " + kMovable + ".\n"));
            EXPECT_THAT(run.out, HasSubstr("of Fixture Web Documents could not be removed; its records are kept."));
            EXPECT_THAT(testsupport::readFile(installed.file("setup/setup.log")), HasSubstr(named));
            EXPECT_TRUE(fs::exists(installed.file("setup/web/webdocs.log")));
        } else {
            EXPECT_FALSE(fs::exists(installed.file("web/samples/keep.html")));
            EXPECT_THAT(run.out, Not(HasSubstr(kMovable)));
        }
    }
}

// The moved directory on a reinstall: the extraction refuses to write below it, naming it,
// and the dated copy of a file there is not made; the site's page stays as it was.
TEST(MovedDirectory, SetupWritesNothingBelowRootsDirectoryInNobodys) {
    InstalledRoot installed;
    ASSERT_EQ(installed.error(), "");
    ASSERT_NO_FATAL_FAILURE(addSamples(installed, "BackupFiles = web/samples/keep.html\n"));
    // webcore's directories too, so that the run goes on to webdocs.
    ASSERT_NO_FATAL_FAILURE(giveWebToNobody(installed, {"conf", "bin", "samples"}));
    ASSERT_NO_FATAL_FAILURE(moveDocsToSamplesAsNobody(installed));

    setupprogram::RunResult run = installed.startSetup()->finish();
    EXPECT_EQ(run.exitCode, 1) << run.out;
    EXPECT_THAT(run.out + run.err, HasSubstr("refusing to write in " + installed.file("web/samples") + ": " +
                                             "it lies in another user's directory, where that user could have "
                                             "moved it"));
    EXPECT_EQ(testsupport::readFile(installed.file("web/samples/keep.html")), kSitesPage);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(installed.file("web/samples"))) {
        names.push_back(entry.path().filename());
    }
    EXPECT_THAT(names, testing::UnorderedElementsAre("index.html", "keep.html"));
    EXPECT_THAT(testsupport::readFile(installed.file("setup/setup.log")),
                HasSubstr(installed.file("web/samples/keep.html") + " is not copied: " + kMovable));
}

// Root's web/ that nobody may write: nobody renames web/docs away and root's private
// web/private (0700, a file nobody cannot read) to web/docs before a reinstall. setup
// refuses to write there, naming it, and gives it nothing: it stays 0700, its file unread.
TEST(MovedDirectory, SetupGivesNothingToRootsPrivateDirectoryMovedWhereTheArchiveHasOne) {
    for (const auto& web : kWebsOpenToNobody) {
        SCOPED_TRACE(web.name);
        InstalledRoot installed;
        ASSERT_EQ(installed.error(), "");
        ASSERT_EQ(mkdir(installed.file("web/private").c_str(), 0700), 0);
        ASSERT_TRUE(testsupport::writeFile(installed.file("web/private/secret"), "root's secret\n"));
        ASSERT_EQ(chmod(installed.file("web/private/secret").c_str(), 0600), 0);
        ASSERT_NO_FATAL_FAILURE(uninstalltest::openToNobody(installed, "web", web.how));
        // webcore's directories nobody's, so that the run goes on to webdocs.
        for (const char* directory : {"web/conf", "web/bin"}) {
            ASSERT_NO_FATAL_FAILURE(uninstalltest::giveToNobody(installed, directory));
        }
        testsupport::ChildResult moved =
            testsupport::runAsNobody("cd \"$1\" && mv docs docs.away && mv private docs", {installed.file("web")});
        ASSERT_EQ(moved.exitCode, 0) << moved.err;

        setupprogram::RunResult run = installed.startSetup()->finish();
        EXPECT_EQ(run.exitCode, 1) << run.out;
        EXPECT_THAT(run.out + run.err, HasSubstr("refusing to write in " + installed.file("web/docs") + ": "));
        struct stat status;
        ASSERT_EQ(lstat(installed.file("web/docs").c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, 0700u);
        EXPECT_NE(testsupport::runAsNobody("cat \"$1\"", {installed.file("web/docs/secret")}).exitCode, 0);
    }
}

}  // namespace
