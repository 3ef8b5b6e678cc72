// A directory of the server root given to the servers' user (nobody): what setup and
// uninstall copy, move and run there.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

#include "installed_root.h"
#include "servers_user.h"
#include "support/file_text.h"

namespace {

using testing::Contains;
using testing::HasSubstr;
using testing::Not;
using uninstalltest::addToArchive;
using uninstalltest::giveToNobody;
using uninstalltest::giveTreeToNobody;
using uninstalltest::InstalledRoot;
using uninstalltest::kAsNobody;
using uninstalltest::kNobody;
using uninstalltest::kNogroup;
using uninstalltest::saveWebConf;
namespace fs = std::filesystem;

/// The owner and group of the file.
std::pair<uid_t, gid_t> ownerOf(const std::string& path) {
    struct stat status = {};
    EXPECT_EQ(lstat(path.c_str(), &status), 0) << path;
    return {status.st_uid, status.st_gid};
}

/// The files in the directory, by name, with their content.
std::vector<std::pair<std::string, std::string>> filesIn(const std::string& directory) {
    std::vector<std::pair<std::string, std::string>> files;
    for (const auto& entry : fs::directory_iterator(directory)) {
        files.emplace_back(entry.path().filename(), testsupport::readFile(entry.path()));
    }
    std::sort(files.begin(), files.end());
    return files;
}

/// Gives web/ to nobody, who then replaces web/<name> by what the shell command makes
/// there (run in web/ with the name as $2 and the directory of root's as $3).
void replaceAsNobody(const InstalledRoot& installed, const std::string& name, const std::string& command,
                     const std::string& roots) {
    giveTreeToNobody(installed, "web");
    testsupport::ChildResult replaced = testsupport::runAsNobody(
        "cd \"$1\" && mv \"$2\" \"$2.old\" && " + command, {installed.file("web"), name, roots});
    ASSERT_EQ(replaced.exitCode, 0) << replaced.err;
}

/// Copies webcore's programs from web/bin to a directory of root's beside the root (its
/// path in roots); nobody then replaces web/bin by what the command makes there, and a
/// directory made there gets root's programs again.
void replaceProgramsAsNobody(const InstalledRoot& installed, const std::string& command, std::string& roots) {
    roots = installed.beside("roots");
    fs::copy(installed.file("web/bin"), roots);
    replaceAsNobody(installed, "bin", command, roots);
    if (!fs::is_symlink(installed.file("web/bin"))) {
        fs::copy(roots, installed.file("web/bin"));
    }
}

// web/conf/web.conf is saved before extraction and put back after it. nobody's link where
// web/conf was, to a directory of root's, leads no copy there: neither the copies made before
// extraction (the link is there from the start: extraction refuses it and setup fails) nor
// the one put back at the end (the link comes while the post-install program runs).
TEST(ServersUserDirectory, NoBackupOrRestoreGoesThroughItsLink) {
    const struct {
        const char* name;
        bool linkFromTheStart;
    } cases[] = {
        {"saved before extraction", true},
        {"put back at the end", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        InstalledRoot installed;
        ASSERT_EQ(installed.error(), "");
        std::string description = installed.package().path() + "/web/web.inf";
        ASSERT_TRUE(setupprogram::replaceInFile(description, "NickName = webcore\n",
                                                "NickName = webcore\nBackupFiles = web/conf/web.conf\n"
                                                "RestoreFiles = web/conf/web.conf\n"));
        std::string roots = installed.beside("roots");
        fs::create_directories(roots);
        testsupport::writeFile(roots + "/web.conf", "root's settings\n");
        testsupport::writeFile(roots + "/web.conf.backup", "root's saved settings\n");
        auto before = filesIn(roots);
        std::string link = "ln -s \"$3\" \"$2\"";
        if (c.linkFromTheStart) {
            replaceAsNobody(installed, "conf", link, roots);
        } else {
            giveTreeToNobody(installed, "web");
            installed.package().runOnCache(
                "post-webcore", kAsNobody + "sh -c 'cd \"$1\" && mv conf conf.old && " + link + "' sh '" +
                                    installed.file("web") + "' conf '" + roots + "'\n");
        }

        setupprogram::RunResult run = installed.startSetup()->finish();
        EXPECT_EQ(run.exitCode, c.linkFromTheStart ? 1 : 0) << run.out;
        EXPECT_EQ(filesIn(roots), before);
    }
}

// The site's web/conf/web.conf is saved before extraction and put back after it. The copy
// put back has the owner of the file saved: nobody, where the post-install program gives the
// file to nobody (and so gave it on the installation before), else root. A name that nobody
// took in web/conf ahead of it (the name the copy had, with setup's process number) stops no
// copy.
TEST(ServersUserDirectory, TheFilePutBackKeepsItsOwnerAndNoNameTakenAheadStopsIt) {
    const struct {
        const char* name;
        std::string postInstall;  ///< run in the server root by webcore's post-install program
        uid_t owner;
    } cases[] = {
        {"the file given to nobody", "chown nobody:nogroup web/conf/web.conf\n", kNobody},
        {"a name taken ahead",
         "chown nobody:nogroup web/conf && setup=$(ps -o ppid= -p $PPID | tr -d ' ') &&\n  " + kAsNobody +
             "touch web/conf/web.conf.copy-$setup\n",
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        InstalledRoot installed;
        ASSERT_EQ(installed.error(), "");
        saveWebConf(installed, "RestoreFiles", "the site's settings\n");
        ASSERT_EQ(chown(installed.file("web/conf/web.conf").c_str(), c.owner, c.owner), 0);
        installed.package().runOnCache("post-webcore", c.postInstall);

        setupprogram::RunResult run = installed.startSetup()->finish();
        EXPECT_EQ(run.exitCode, 0) << run.out;
        EXPECT_EQ(testsupport::readFile(installed.file("web/conf/web.conf")), "the site's settings\n");
        struct stat status;
        ASSERT_EQ(lstat(installed.file("web/conf/web.conf").c_str(), &status), 0);
        EXPECT_EQ(status.st_uid, c.owner);
        EXPECT_EQ(status.st_gid, c.owner);
        EXPECT_EQ(status.st_mode & 07777, 0644u);
    }
}

// A copy that fails is named in setup.log: the save, where web.conf.backup is a directory
// from the start, or the restore, where the post-install program leaves one at web.conf.
TEST(ServersUserDirectory, ASaveOrRestoreThatFailsIsLogged) {
    const struct {
        const char* name;
        const char* directory;    ///< made below the root before setup
        const char* postInstall;  ///< run in the server root by webcore's post-install program
        const char* line;
    } cases[] = {
        {"save", "web/conf/web.conf.backup/kept", "",
         "Cannot copy @/web/conf/web.conf to @/web/conf/web.conf.backup: Is a directory"},
        {"restore", nullptr, "rm web/conf/web.conf && mkdir -p web/conf/web.conf/kept\n",
         "Cannot copy @/web/conf/web.conf.backup to @/web/conf/web.conf: Is a directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        InstalledRoot installed;
        ASSERT_EQ(installed.error(), "");
        saveWebConf(installed, "RestoreFiles", "the site's settings\n");
        if (c.directory) {
            fs::create_directories(installed.file(c.directory));
        }
        installed.package().runOnCache("post-webcore", c.postInstall);

        setupprogram::RunResult run = installed.startSetup()->finish();
        std::string line = c.line;
        for (size_t at; (at = line.find('@')) != std::string::npos;) {
            line.replace(at, 1, installed.root());
        }
        EXPECT_THAT(testsupport::readFile(installed.file("setup/setup.log")), HasSubstr(line)) << run.out;
    }
}

// webcore's programs lie in web/bin. nobody's link there to a directory of root's holding
// the same programs, or nobody's own directory with root's programs in it, or root's
// programs there made writable by others: uninstall runs neither the pre- nor the
// post-uninstall program (a failed program: the prompt comes, and is answered yes), and
// moves no program out of root's directory.
TEST(ServersUserDirectory, UninstallRunsAndMovesNoProgramFoundThere) {
    const struct {
        const char* name;
        const char* command;  ///< nobody's, in web/ with root's directory as $3; none: the programs change
    } cases[] = {
        {"nobody's link", "ln -s \"$3\" \"$2\""},
        {"nobody's own directory", "mkdir \"$2\""},
        {"programs others can write", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        InstalledRoot installed({}, {}, {"webcore", "web/bin"});
        ASSERT_EQ(installed.error(), "");
        std::string roots;
        if (c.command) {
            replaceProgramsAsNobody(installed, c.command, roots);
        } else {
            for (const char* program : {"web/bin/preun-webcore.sh", "web/bin/postun-webcore.sh"}) {
                fs::permissions(installed.file(program), fs::perms::others_write, fs::perm_options::add);
            }
        }
        auto programs = filesIn(installed.file("web/bin"));

        testsupport::ChildResult run = installed.uninstall({"-s", "-force"}, "y\n");
        EXPECT_THAT(run.out, HasSubstr("ERROR. Failure uninstalling Fixture Web Core."));
        std::vector<std::string> calls = installed.package().calls();
        EXPECT_THAT(calls, Contains("preun-webdocs"));
        EXPECT_THAT(calls, Not(Contains("preun-webcore")));
        EXPECT_THAT(calls, Not(Contains("postun-webcore")));
        EXPECT_FALSE(fs::exists(installed.file("postun-webcore.sh-post")));
        if (fs::is_symlink(installed.file("web/bin"))) {
            EXPECT_EQ(filesIn(roots), programs);
        }
    }
}

// webcore's programs lie in nobody's own directory web/bin, which nobody has moved away
// when uninstall judges the pre-uninstall program: missing then, the program is not started
// and fails. It stays away, or nobody renames it into place and out again in a loop, to
// win the moment between the judgement and the start; uninstall runs again while webcore
// stays, and the program never runs.
TEST(ServersUserDirectory, UninstallStartsNoProgramWhoseDirectoryWasMissing) {
    const struct {
        const char* name;
        int runs;
        const char* nobodysLoop;  ///< run by perl as nobody in web/ until web/stop appears
    } cases[] = {
        {"web/bin stays away", 1, nullptr},
        {"web/bin comes and goes", 12, "until (-e 'stop') { rename 'bin.away', 'bin'; rename 'bin', 'bin.away'; }"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        InstalledRoot installed({}, {}, {"webcore", "web/bin"});
        ASSERT_EQ(installed.error(), "");
        std::string roots;
        replaceProgramsAsNobody(installed, "mkdir \"$2\"", roots);
        ASSERT_EQ(rename(installed.file("web/bin").c_str(), installed.file("web/bin.away").c_str()), 0);
        std::thread loop;
        if (c.nobodysLoop) {
            loop = std::thread([&] { testsupport::runAsNobody("cd \"$1\" && exec perl -e \"$2\"", {installed.file("web"), c.nobodysLoop}); });
        }
        std::string out;
        for (int run = 0; run < c.runs; ++run) {
            out += installed.uninstall({"-s", "-force"}, "n\n").out;
        }
        if (loop.joinable()) {
            testsupport::writeFile(installed.file("web/stop"), "");
            loop.join();
        }
        EXPECT_THAT(installed.package().calls(), Not(Contains("preun-webcore")));
        EXPECT_THAT(out, HasSubstr("ERROR. Failure uninstalling Fixture Web Core."));
        EXPECT_THAT(testsupport::readFile(installed.file("setup/setup.log")),
                    HasSubstr("The program web/bin/preun-webcore.sh is not run: "));
    }
}

// The post-install program of webcore in nobody's own directory web/bin is not run on a
// reinstall: webcore fails as with a program that fails, and so does the run.
TEST(ServersUserDirectory, SetupRunsNoPostInstallProgramFoundThere) {
    InstalledRoot installed({}, {}, {"webcore", "web/bin"});
    ASSERT_EQ(installed.error(), "");
    replaceAsNobody(installed, "bin", "mkdir \"$2\"", "");

    setupprogram::RunResult run = installed.startSetup()->finish();
    EXPECT_EQ(run.exitCode, 1) << run.out;
    EXPECT_THAT(run.out, Not(HasSubstr("Installation is complete.")));
    std::vector<std::string> calls = installed.package().calls();
    EXPECT_THAT(calls, Contains("post-webdocs"));
    EXPECT_THAT(calls, Not(Contains("post-webcore")));
    EXPECT_TRUE(fs::exists(installed.file("web/bin/post-webcore.sh")));
    EXPECT_THAT(testsupport::readFile(installed.file("setup/setup.log")),
                HasSubstr("The program web/bin/post-webcore.sh is not run: a directory or link on its way can be "
                          "changed by users other than root and the running user"));
}

// web/ given to nobody all the way down by chownDir, as the administration library gives
// it, or nobody's web/conf and web/docs below root's web/: an upgrade whose archive adds
// web/docs/new/, then uninstall (the kept page keeps web/docs, and web/), then setup again.
// Each run ends 0, and each directory made in nobody's directory is nobody's.
TEST(ServersUserDirectory, ATreeGivenToNobodyTakesNewDirectories) {
    const struct {
        const char* name;
        std::vector<std::string> given;
        uid_t webOwner;
    } cases[] = {
        {"web/ nobody's all the way down", {"web"}, kNobody},
        {"root's web/, nobody's web/conf and web/docs", {"web/conf", "web/docs"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        InstalledRoot installed;
        ASSERT_EQ(installed.error(), "");
        ASSERT_NO_FATAL_FAILURE(addToArchive(installed, "webdocs", "web/docs/new/page.html", "<p>new</p>\n"));
        for (const std::string& directory : c.given) {
            ASSERT_NO_FATAL_FAILURE(giveTreeToNobody(installed, directory));
        }

        setupprogram::RunResult upgrade = installed.startSetup()->finish();
        EXPECT_EQ(upgrade.exitCode, 0) << upgrade.out;
        EXPECT_EQ(ownerOf(installed.file("web/docs/new")), std::make_pair(kNobody, kNogroup));
        // The archive's own "uninstall" took the program's place again.
        fs::copy_file(UNINSTALL_PROGRAM, installed.program(), fs::copy_options::overwrite_existing);
        testsupport::ChildResult removed = installed.uninstall({"-s", "-force"}, "y\n");
        EXPECT_EQ(removed.exitCode, 0) << removed.out;
        EXPECT_TRUE(fs::exists(installed.file("web/docs/keep.html")));
        EXPECT_FALSE(fs::exists(installed.file("web/conf")));
        setupprogram::RunResult again = installed.startSetup()->finish();
        EXPECT_EQ(again.exitCode, 0) << again.out;
        EXPECT_EQ(ownerOf(installed.file("web/conf")), std::make_pair(c.webOwner, c.webOwner));
    }
}

}  // namespace

// The setup directory made writable by everybody, sticky as /tmp: nobody may add names
// there, as it adds a directory of its own. Neither setup nor uninstall takes the lock
// there, and neither changes the root.
TEST(ServersUserDirectory, ASetupDirectoryOthersMayWriteIsRefused) {
    InstalledRoot installed;
    ASSERT_EQ(installed.error(), "");
    ASSERT_EQ(chmod(fs::path(installed.root()).parent_path().c_str(), 0711), 0);
    ASSERT_EQ(chmod(installed.file("setup").c_str(), 01777), 0);
    testsupport::ChildResult planted = testsupport::runAsNobody("mkdir \"$1/setup/extra\"", {installed.root()});
    ASSERT_EQ(planted.exitCode, 0) << planted.err;
    auto entries = installed.entries();

    setupprogram::RunResult setup = installed.startSetup()->finish();
    EXPECT_EQ(setup.exitCode, 1) << setup.out;
    EXPECT_THAT(setup.out + setup.err, HasSubstr("Cannot lock " + installed.file("setup/.lock")));
    testsupport::ChildResult uninstall = installed.uninstall({"-s", "-force"});
    EXPECT_NE(uninstall.exitCode, 0) << uninstall.out;
    EXPECT_THAT(installed.package().calls(), Not(Contains("preun-webdocs")));
    EXPECT_EQ(installed.entries(), entries);
}
