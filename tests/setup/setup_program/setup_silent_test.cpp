// Silent runs of setup on the fixture package: the install, a refused script, and interrupts.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>

#include <csignal>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "setup_run.h"
#include "support/child_process.h"
#include "support/file_text.h"
#include "support/isolation.h"
#include "support/full_listener.h"
#include "support/silent_listener.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using setupprogram::RunResult;
using setupprogram::SetupProcess;
using setupprogram::SetupWorkspace;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

/// The value of the record's "name=" line.
std::string recorded(const std::string& record, const std::string& name) {
    size_t at = record.find("\n" + name + "=");
    at = at == std::string::npos ? (record.rfind(name + "=", 0) == 0 ? 0 : std::string::npos) : at + 1;
    if (at == std::string::npos) {
        return "";
    }
    size_t start = at + name.size() + 1;
    return record.substr(start, record.find('\n', start) - start);
}

TEST(SetupSilent, InstallsTheScriptsComponentsAndLeavesOnlyTheRecords) {
    SetupWorkspace workspace;
    const setupfixture::FixturePackage& package = workspace.package();
    std::string script = workspace.writeSilentScript();
    RunResult result = setupprogram::runSetup(workspace, {"-s", "-f", script, "-i", package.path()});

    ASSERT_EQ(result.exitCode, 0) << result.err;
    std::string log = workspace.root() + "/setup/setup.log";
    EXPECT_THAT(result.out, HasSubstr("\nInstallation is complete.\nSee " + log + " for possible errors.\n\n"));
    EXPECT_THAT(package.calls(), ElementsAre("pre-base", "pre-webcore", "pre-webdocs", "pre-tools", "post-base",
                                             "post-webcore", "post-webdocs", "post-tools"));
    std::string pre = package.record("pre-base");
    EXPECT_EQ(recorded(pre, "cwd"), package.path() + "/base");
    EXPECT_EQ(recorded(pre, "mode"), "600");
    EXPECT_THAT(pre, HasSubstr("arg=-s\n"));
    std::string post = package.record("post-tools");
    EXPECT_EQ(recorded(post, "cwd"), workspace.root());
    EXPECT_EQ(recorded(post, "mode"), "600");
    for (const char* label : {"pre-base", "post-base", "post-tools"}) {
        EXPECT_THAT(package.record(label), Not(HasSubstr("SetupType"))) << label;
    }
    // The cache the programs got lived in the run's private directory, now gone.
    EXPECT_THAT(post, HasSubstr("arg=-f\narg=" + workspace.temporary() + "/setup."));
    EXPECT_TRUE(workspace.leftInTemporary().empty());

    EXPECT_TRUE(fs::exists(workspace.root() + "/tools/tool.txt"));
    EXPECT_TRUE(fs::exists(workspace.root() + "/web/docs/index.html"));
    EXPECT_THAT(testsupport::readFile(workspace.root() + "/setup/setup.inf"), HasSubstr("tools"));
    EXPECT_THAT(testsupport::readFile(workspace.root() + "/setup/tools/tools.log"), HasSubstr("tools/tool.txt"));
    EXPECT_FALSE(fs::exists(workspace.root() + "/setup/install.inf"));
    std::string logText = testsupport::readFile(log);
    EXPECT_THAT(logText, HasSubstr("Start silent installation..."));
    EXPECT_THAT(logText, HasSubstr("PostInstall phrase..."));
    EXPECT_THAT(logText, HasSubstr("DONE"));
}

/// The script's text without the line of the key, or with the value in its place.
std::string withKey(std::string text, const std::string& key, const char* value) {
    size_t at = text.find("\n" + key + " = ") + 1;
    text.erase(at, text.find('\n', at) - at + 1);
    return value ? text.insert(at, key + " = " + value + "\n") : text;
}

/// The log that the closing line "See ... for possible errors." names.
std::string namedLog(const RunResult& result) {
    size_t from = result.out.find("See ");
    if (from == std::string::npos) {
        return "";
    }
    from += 4;
    return testsupport::readFile(result.out.substr(from, result.out.find(" for possible errors.", from) - from));
}

/// Checks a silent run that its checks refused before anything was done, and
/// returns its log.
std::string refusedRunLog(const SetupWorkspace& workspace, const RunResult& result) {
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_THAT(result.out, Not(HasSubstr("Installation is complete.")));
    EXPECT_TRUE(workspace.package().calls().empty());
    EXPECT_FALSE(fs::exists(workspace.root() + "/setup"));
    std::string log = namedLog(result);
    EXPECT_THAT(log, HasSubstr("Fatal Can't initialize installation!"));
    return log;
}

// What the component programs find in the root is what the run installs into: while another
// run changes the root, setup waits before its first program.
TEST(SetupSilent, NoComponentProgramRunsWhileAnotherRunChangesTheServerRoot) {
    SetupWorkspace workspace;
    std::string script = workspace.writeSilentScript();
    fs::create_directories(workspace.root() + "/setup");
    testsupport::writeFile(workspace.root() + "/.kelvora", "");
    int lock = open((workspace.root() + "/setup/.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_EQ(flock(lock, LOCK_EX), 0);
    SetupProcess setup(workspace, {"-s", "-f", script, "-i", workspace.package().path()});
    EXPECT_TRUE(setup.waitForError("Another installation is changing " + workspace.root()));
    EXPECT_THAT(workspace.package().calls(), testing::IsEmpty());
    close(lock);
    RunResult run = setup.finish();

    EXPECT_EQ(run.exitCode, 0) << run.out;
    EXPECT_THAT(workspace.package().calls(), testing::Contains("pre-base"));
}

TEST(SetupSilent, ARefusedScriptRunsNothingAndIsNotReportedComplete) {
    struct Case {
        const char* key;
        const char* value;  ///< NULL: the key is removed
        std::string logged;
    };
    const Case cases[] = {
        {"ServerRoot", nullptr, "Fatal ServerRoot is not specified."},
        {"AdminDomain", nullptr, "Fatal AdminDomain is not specified"},
        {"ConfigDirectoryAdminPwd", nullptr, "Fatal ConfigDirectoryAdminPwd is not specified"},
        {"ConfigDirectoryAdminPwd", "wrong", "Fatal Insufficient authorization."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + (c.value ? c.value : "(none)"));
        SetupWorkspace workspace;
        std::string script = workspace.writeSilentScript();
        testsupport::writeFile(script, withKey(testsupport::readFile(script), c.key, c.value));

        RunResult result = setupprogram::runSetup(workspace, {"-s", "-f", script, "-i", workspace.package().path()});

        EXPECT_THAT(refusedRunLog(workspace, result), HasSubstr(c.logged));
    }
}

// A misspelt component is refused by name: the run installs nothing rather than less.
TEST(SetupSilent, AScriptNamingAComponentThePackageLacksIsRefused) {
    const struct {
        const char* list;
        const char* misspelt;
        const char* logged;
    } cases[] = {
        {"Components = base, web, tools", "Components = base, web, kiosks, tools",
         "Fatal Components names kiosks, which is not a component of this package.\n"},
        {"Components = webcore, webdocs", "Components = webcore, webdocs, webmail",
         "Fatal Components of web names webmail, which is not a component of web.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.misspelt);
        SetupWorkspace workspace;
        std::string script = workspace.writeSilentScript();
        ASSERT_TRUE(setupprogram::replaceInFile(script, c.list, c.misspelt));

        RunResult result = setupprogram::runSetup(workspace, {"-s", "-f", script, "-i", workspace.package().path()});

        EXPECT_THAT(refusedRunLog(workspace, result), HasSubstr(c.logged));
    }
}

// Another installation's directory that the run names, as it is or through nobody's link,
// is refused, and its log stays as it was: the run's log stays in the run's own directory.
TEST(SetupSilent, ARefusedServerRootKeepsItsLog) {
    const struct {
        const char* name;
        bool throughLink;
        bool silent;
    } cases[] = {
        {"as it is", false, true},
        {"through nobody's link", true, true},
        {"as it is, binaries only", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetupWorkspace workspace;
        std::string other = workspace.file("other");
        fs::create_directories(other + "/setup");
        testsupport::writeFile(other + "/setup/setup.log", "the other installation's log\n");
        testsupport::writeFile(other + "/server.conf", "port=80\n");
        std::vector<std::string> before = setupprogram::fileIdentities(other);
        testsupport::TempDir shared;
        ASSERT_EQ(chmod(shared.path().c_str(), 01777), 0);
        std::string typed = other;
        if (c.throughLink) {
            typed = shared.file("root");
            testsupport::ChildResult planted = testsupport::runAsNobody("ln -s \"$1\" \"$2\"", {other, typed});
            ASSERT_EQ(planted.exitCode, 0) << planted.err;
        }
        std::vector<std::string> arguments{"-i", workspace.package().path()};
        if (c.silent) {
            arguments.insert(arguments.end(), {"-s", "-f", workspace.writeSilentScript("", typed)});
        } else {
            arguments.insert(arguments.end(), {"-b", typed});
        }

        RunResult result = setupprogram::runSetup(workspace, arguments);

        EXPECT_EQ(result.exitCode, 1) << result.out;
        EXPECT_EQ(setupprogram::fileIdentities(other), before);
        EXPECT_EQ(testsupport::readFile(other + "/setup/setup.log"), "the other installation's log\n");
        EXPECT_TRUE(workspace.package().calls().empty());
        if (!c.silent) {
            EXPECT_THAT(result.out, HasSubstr("The directory " + other + " already exists and might contain\n"));
            continue;
        }
        EXPECT_THAT(result.out, HasSubstr("See " + workspace.temporary() + "/setup."));
        std::string log = namedLog(result);
        EXPECT_THAT(log, HasSubstr("Fatal Can't initialize installation!"));
        if (!c.throughLink) {
            EXPECT_THAT(log, HasSubstr("Fatal The directory " + other + " already exists and might contain\n"));
        }
    }
}

// A closed output ends no run: setup goes on to its end, records what it installed and
// leaves no cache.
TEST(SetupSilent, AClosedOutputEndsNoRunAndLeavesNoCache) {
    SetupWorkspace workspace;
    RunResult result = setupprogram::runSetupWithOutputClosed(
        workspace, {"-s", "-f", workspace.writeSilentScript(), "-i", workspace.package().path()});

    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(workspace.leftInTemporary().empty()) << testing::PrintToString(workspace.leftInTemporary());
    EXPECT_THAT(workspace.package().calls(), testing::Contains("post-tools"));
    // The programs start with SIGPIPE at its default, whatever setup does with it.
    std::string ignored = recorded(workspace.package().record("post-tools"), "ignored");
    ASSERT_FALSE(ignored.empty());
    EXPECT_EQ(std::stoull(ignored, nullptr, 16) & (1ull << (SIGPIPE - 1)), 0u) << ignored;
    std::string setupInf = testsupport::readFile(workspace.root() + "/setup/setup.inf");
    for (const char* nickname : {"base", "web", "tools"}) {
        EXPECT_THAT(setupInf, HasSubstr(nickname));
        EXPECT_TRUE(fs::exists(workspace.root() + "/setup/" + nickname + "/" + nickname + ".inf")) << nickname;
    }
    EXPECT_TRUE(fs::exists(workspace.root() + "/tools/tool.txt"));
    EXPECT_THAT(testsupport::readFile(workspace.root() + "/setup/tools/tools.log"), HasSubstr("tools/tool.txt"));
    EXPECT_TRUE(fs::exists(workspace.root() + "/web/docs/index.html"));
    EXPECT_FALSE(fs::exists(workspace.root() + "/setup/install.inf"));
    EXPECT_THAT(testsupport::readFile(workspace.root() + "/setup/setup.log"), HasSubstr("DONE"));
}

TEST(SetupSilent, ARunThatDidNotCompleteEndsWithStatus1AndIsNotReportedComplete) {
    const struct {
        const char* program;
        const char* exit;
        const char* logged;
    } cases[] = {
        {"pre-tools", "3", "Fatal PreInstall failed!"},
        {"post-tools", "3", "Fatal PostInstall failed!"},
        // The phase goes on with the later components; the failed one is not installed.
        {"pre-base", "3", "Failure installing Fixture Base\n."},
        {"post-webcore", "signal", "Failure installing Fixture Web Core\n."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.program) + " exits with " + c.exit);
        SetupWorkspace workspace;
        workspace.package().setExit(c.program, c.exit);
        RunResult result =
            setupprogram::runSetup(workspace, {"-s", "-f", workspace.writeSilentScript(), "-i", workspace.package().path()});

        EXPECT_EQ(result.exitCode, 1);
        EXPECT_THAT(result.out, Not(HasSubstr("Installation is complete.")));
        EXPECT_THAT(namedLog(result), HasSubstr(c.logged));
        for (const std::string& left : workspace.leftInTemporary()) {
            EXPECT_THAT(left, Not(HasSubstr("install.inf")));
        }
    }
}

TEST(SetupSilent, AnInstallCacheAProgramReplacedIsWrittenAfreshOrFailsTheRunLoudly) {
    const struct {
        const char* name;
        const char* script;  ///< run by pre-tools with the cache as $1
        bool goesOn;
    } cases[] = {
        {"a copy readable by all", "cp \"$1\" \"$1.copy\" && rm \"$1\" && mv \"$1.copy\" \"$1\" && chmod 644 \"$1\"\n",
         true},
        {"a link to a file elsewhere",
         "cp \"$1\" \"$ELSEWHERE\" && echo 'Planted=   yes' >> \"$ELSEWHERE\" && rm \"$1\" && ln -s \"$ELSEWHERE\" \"$1\"\n",
         true},
        {"a directory that is not empty", "rm \"$1\" && mkdir \"$1\" && touch \"$1/x\"\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetupWorkspace workspace;
        const setupfixture::FixturePackage& package = workspace.package();
        std::string elsewhere = workspace.file("elsewhere.inf");
        package.runOnCache("pre-tools", std::string("ELSEWHERE='") + elsewhere + "'\n" + c.script);
        RunResult result = setupprogram::runSetup(workspace, {"-s", "-f", workspace.writeSilentScript(), "-i", package.path()});

        if (c.goesOn) {
            EXPECT_EQ(result.exitCode, 0) << result.out;
            EXPECT_THAT(result.out, HasSubstr("\nInstallation is complete.\n"));
            EXPECT_THAT(package.calls(), testing::Contains("post-tools"));
            EXPECT_EQ(recorded(package.record("post-base"), "mode"), "600");
            EXPECT_THAT(package.record("post-base"), HasSubstr("AdminDomain=   " + workspace.domain() + "\n"));
        } else {
            EXPECT_EQ(result.exitCode, 1);
            EXPECT_THAT(result.out, HasSubstr("ERROR: Cannot write the install cache " + workspace.temporary() + "/setup."));
            EXPECT_THAT(result.out, Not(HasSubstr("Installation is complete.")));
            EXPECT_THAT(package.calls(), Not(testing::Contains("post-base")));
        }
        if (fs::exists(elsewhere)) {
            EXPECT_THAT(testsupport::readFile(elsewhere), testing::EndsWith("Planted=   yes\n"))
                << "the file the link named is left alone";
        }
    }
}

/// The text of each record (setup.inf and the component records) below the directory, by relative path.
std::map<std::string, std::string> recordsBelow(const std::string& directory) {
    std::map<std::string, std::string> records;
    for (const auto& entry : fs::recursive_directory_iterator(directory)) {
        if (entry.is_regular_file() && entry.path().extension() == ".inf") {
            records[fs::relative(entry.path(), directory).string()] = testsupport::readFile(entry.path());
        }
    }
    return records;
}

TEST(SetupSilent, ARecordThatCannotBeWrittenFailsTheRunAndLeavesConsistentRecords) {
    // Before the records the setup directory holds the lock file, a directory per component
    // and the four file logs (a page each); every record takes one more page and inode.
    const struct {
        const char* name;
        const char* options;
        std::vector<std::string> written;
    } cases[] = {
        {"no room for any record", "size=16k", {}},
        {"room for the component records only", "size=28k", {"base/base.inf", "tools/tools.inf", "web/web.inf"}},
        {"no inode for any record", "nr_inodes=9", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetupWorkspace workspace;
        std::string script = workspace.writeSilentScript();
        std::string setupDirectory = workspace.root() + "/setup";
        fs::create_directories(setupDirectory);
        testsupport::writeFile(workspace.root() + "/.kelvora", "");
        // The small file system lives in a mount namespace of a child; what the run left on
        // it is copied out before it goes.
        std::string left = workspace.file("setup-left");
        testsupport::ChildResult child = testsupport::runInChild([&] {
            // A tmpfs is sticky and writable by all unless told otherwise: no place for records.
            if (!testsupport::enterPrivateMountNamespace() ||
                !testsupport::mountTmpfs(setupDirectory, std::string("mode=0755,") + c.options)) {
                return 77;
            }
            RunResult run = setupprogram::runSetup(workspace, {"-s", "-f", script, "-i", workspace.package().path()});
            fs::copy(setupDirectory, left, fs::copy_options::recursive);
            return run.exitCode;
        });
        if (child.exitCode == 77) {
            GTEST_SKIP() << "this machine lets no test mount a file system";
        }
        std::string out = testsupport::readFile(workspace.file("setup.out"));

        EXPECT_EQ(child.exitCode, 1) << out;
        EXPECT_THAT(out, HasSubstr("ERROR: Cannot write " + setupDirectory + "/"));
        EXPECT_THAT(out, Not(HasSubstr("Installation is complete.")));
        EXPECT_THAT(out, HasSubstr(" for possible errors.\n"));
        EXPECT_THAT(workspace.package().calls(), Not(testing::Contains("post-base")));
        // Written whole or not at all; setup.inf names no component without its record.
        std::map<std::string, std::string> records = recordsBelow(left);
        std::vector<std::string> written;
        for (const auto& [path, text] : records) {
            written.push_back(path);
            EXPECT_THAT(text, HasSubstr("NickName")) << path;
        }
        EXPECT_EQ(written, c.written);
        for (const auto& entry : fs::recursive_directory_iterator(left)) {
            EXPECT_THAT(entry.path().filename().string(), Not(HasSubstr(".tmp"))) << "a half-written record";
        }
    }
}

/// Gives the tools component of the workspace's package the description's extra lines, and
/// no post-install program (the one it names is installed below the destination).
void describeTools(const SetupWorkspace& workspace, const std::string& extra) {
    std::string description = workspace.package().path() + "/tools/tools.inf";
    std::string text = testsupport::readFile(description);
    text.erase(text.find("PostInstall = "));
    testsupport::writeFile(description, text + extra);
}

// The files of "RestoreFiles" go back into the directory they were saved in: the destination
// the script gave the component, not the one its description names.
TEST(SetupSilent, RestoreFilesArePutBackWhereTheyWereSaved) {
    SetupWorkspace workspace;
    std::string given = workspace.file("given");
    std::string described = workspace.file("described");
    fs::create_directories(given + "/tools");
    fs::create_directories(described + "/tools");
    testsupport::writeFile(given + "/tools/tool.txt", "edited\n");
    testsupport::writeFile(described + "/tools/tool.txt", "outside\n");
    testsupport::writeFile(described + "/tools/tool.txt.backup", "stale\n");
    describeTools(workspace, "RestoreFiles = tools/tool.txt\nDestination = " + described + "\n");
    std::string script = workspace.writeSilentScript();
    testsupport::writeFile(script, testsupport::readFile(script) + "[tools]\nDestination = " + given + "\n");

    RunResult result = setupprogram::runSetup(workspace, {"-s", "-f", script, "-i", workspace.package().path()});

    ASSERT_EQ(result.exitCode, 0) << result.out;
    EXPECT_EQ(testsupport::readFile(given + "/tools/tool.txt"), "edited\n");
    EXPECT_FALSE(fs::exists(given + "/tools/tool.txt.backup"));
    EXPECT_EQ(testsupport::readFile(described + "/tools/tool.txt"), "outside\n");
    EXPECT_EQ(testsupport::readFile(described + "/tools/tool.txt.backup"), "stale\n");
}

/// In the workspace, made reachable for nobody: "sticky", a directory of root's that anyone
/// may write, with the sticky bit (as /tmp); there nobody's link "sticky/link" to the empty
/// directory of root's "roots", and nobody's "sticky/own" with their own "bin/". "shared",
/// another such directory, that nobody made look like a server root (".kelvora", "bin/").
void plantInSharedDirectories(const SetupWorkspace& workspace) {
    ASSERT_EQ(chmod(workspace.file(".").c_str(), 0755), 0);
    for (const char* name : {"sticky", "shared"}) {
        fs::create_directories(workspace.file(name));
        ASSERT_EQ(chmod(workspace.file(name).c_str(), 01777), 0);
    }
    fs::create_directories(workspace.file("roots"));
    testsupport::ChildResult planted = testsupport::runAsNobody(
        "ln -s \"$1/roots\" \"$1/sticky/link\" && mkdir -p \"$1/sticky/own/bin\" \"$1/shared/bin\" && "
        "touch \"$1/shared/.kelvora\"",
        {workspace.file(".")});
    ASSERT_EQ(planted.exitCode, 0) << planted.err;
}

/// The entries below the directory, relative to it, sorted.
std::vector<std::string> entriesBelow(const std::string& directory) {
    std::vector<std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(directory)) {
        entries.push_back(entry.path().lexically_relative(directory).string());
    }
    std::sort(entries.begin(), entries.end());
    return entries;
}

// A server root that others could change, or one with a control character, is refused
// in a silent and in a binaries-only run before anything is made or written there. The
// root is judged as it is written: another user's link on the way is not followed.
TEST(SetupSilent, AnUnsafeServerRootIsRefusedBeforeAnythingIsWritten) {
    struct Case {
        const char* name;
        std::string typed;      ///< relative to the workspace
        std::string offending;  ///< relative to the workspace; empty: a control character
    };
    const Case cases[] = {
        {"a parent anyone can write", "open/root", "open"},
        {"a root of another user's", "theirs", "theirs"},
        {"a link into a place anyone can write", "link/root", "open"},
        {"another user's link to an empty directory of root's", "sticky/link", "sticky/link"},
        {"a directory of root's that anyone can write, with the sticky bit", "shared", "shared"},
        {"a carriage return", "carriage\rreturn", ""},
        {"a line break", "line\nbreak", ""},  // ends the script's line: -b only
    };
    for (bool silent : {true, false}) {
        for (const Case& c : cases) {
            if (silent && c.typed.find('\n') != std::string::npos) {
                continue;
            }
            SCOPED_TRACE(std::string(c.name) + (silent ? ", silent" : ", binaries only"));
            SetupWorkspace workspace;
            fs::create_directories(workspace.file("open"));
            fs::permissions(workspace.file("open"), fs::perms::all);
            fs::create_directory_symlink(workspace.file("open"), workspace.file("link"));
            // Another user's existing server root, with its setup directory.
            fs::create_directories(workspace.file("theirs/setup"));
            testsupport::writeFile(workspace.file("theirs/.kelvora"), "");
            ASSERT_EQ(chown(workspace.file("theirs").c_str(), 65534, 65534), 0);
            plantInSharedDirectories(workspace);
            std::string typed = workspace.file(c.typed);
            bool existed = fs::exists(typed);

            std::vector<std::string> arguments{"-i", workspace.package().path()};
            if (silent) {
                std::string script = workspace.writeSilentScript();
                testsupport::writeFile(script, withKey(testsupport::readFile(script), "ServerRoot", typed.c_str()));
                arguments.insert(arguments.end(), {"-s", "-f", script});
            } else {
                arguments.insert(arguments.end(), {"-b", typed});
            }
            RunResult result = setupprogram::runSetup(workspace, arguments);

            std::string expected =
                c.offending.empty()
                    ? "The server root contains a line break or another control\n"
                    : "The directory " + workspace.file(c.offending) + " can be changed by users other than\n";
            std::string shown = result.out;
            if (silent) {
                size_t from = result.out.find("See ") + 4;
                shown = testsupport::readFile(result.out.substr(from, result.out.find(" for possible", from) - from));
            }
            EXPECT_THAT(shown, HasSubstr(expected));
            EXPECT_TRUE(workspace.package().calls().empty());
            EXPECT_FALSE(fs::exists(workspace.file("open/root")));
            EXPECT_TRUE(fs::is_empty(workspace.file("theirs/setup")));
            EXPECT_TRUE(fs::is_empty(workspace.file("roots")));
            EXPECT_THAT(entriesBelow(workspace.file("shared")), ElementsAre(".kelvora", "bin"));
            EXPECT_EQ(fs::exists(typed), existed);
        }
    }
}

// A destination the script gives a component meets the server root's refusals, before
// anything is made or written.
TEST(SetupSilent, AnUnsafeDestinationIsRefusedBeforeAnythingIsWritten) {
    struct Case {
        const char* name;
        std::string given;      ///< relative to the workspace
        std::string offending;  ///< relative to the workspace; empty: a control character
    };
    const Case cases[] = {
        {"a parent of another user's that anyone can write", "open/dest", "open"},
        {"a parent of another user's", "theirs/dest", "theirs"},
        {"a link into a place anyone can write", "link/dest", "open"},
        {"another user's link to a directory of root's", "sticky/link", "sticky/link"},
        {"a directory of root's that anyone can write, with the sticky bit", "sticky", "sticky"},
        {"another user's directory in such a directory", "sticky/own", "sticky/own"},
        {"an escape", "dest\x1b[2Jx", ""},
        {"a delete", "dest\x7fx", ""},
        {"a tab", "dest\tx", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetupWorkspace workspace;
        fs::create_directories(workspace.file("open"));
        fs::permissions(workspace.file("open"), fs::perms::all);
        fs::create_directories(workspace.file("theirs"));
        for (const char* name : {"open", "theirs"}) {
            ASSERT_EQ(chown(workspace.file(name).c_str(), 65534, 65534), 0);
        }
        fs::create_directory_symlink(workspace.file("open"), workspace.file("link"));
        plantInSharedDirectories(workspace);
        // What the tools archive would replace in root's directory.
        fs::create_directories(workspace.file("roots/tools"));
        testsupport::writeFile(workspace.file("roots/tools/tool.txt"), "root's own\n");
        ASSERT_EQ(chmod(workspace.file("roots/tools/tool.txt").c_str(), 0600), 0);
        std::vector<std::string> sticky = entriesBelow(workspace.file("sticky"));
        bool existed = fs::exists(workspace.file(c.given));
        describeTools(workspace, "");
        std::string script = workspace.writeSilentScript();
        testsupport::writeFile(script,
                               testsupport::readFile(script) + "[tools]\nDestination = " + workspace.file(c.given) + "\n");

        RunResult result = setupprogram::runSetup(workspace, {"-s", "-f", script, "-i", workspace.package().path()});

        std::string expected =
            c.offending.empty()
                ? "The destination of tools contains a line break or another control\n"
                  "       character. Choose another destination.\n"
                : "The directory " + workspace.file(c.offending) + " can be changed by users other than\n"
                  "       root and the installing user. Programs installed below it\n"
                  "       could be replaced before they run as root. Choose another\n"
                  "       destination for tools.\n";
        EXPECT_THAT(refusedRunLog(workspace, result), HasSubstr(expected));
        EXPECT_EQ(fs::exists(workspace.file(c.given)), existed);
        EXPECT_EQ(entriesBelow(workspace.file("sticky")), sticky);
        EXPECT_THAT(entriesBelow(workspace.file("roots")), ElementsAre("tools", "tools/tool.txt"));
        EXPECT_EQ(testsupport::readFile(workspace.file("roots/tools/tool.txt")), "root's own\n");
        struct stat kept {};
        EXPECT_EQ(stat(workspace.file("roots/tools/tool.txt").c_str(), &kept), 0);
        EXPECT_EQ(kept.st_mode & 07777, 0600u);
    }
}

// Under the lock the selection is completed (InstallWhich): a hidden, mandatory sub-component
// the script did not list joins it, and its destination is judged as every other one.
TEST(SetupSilent, TheDestinationOfAComponentTheCompletedSelectionAddsIsJudged) {
    SetupWorkspace workspace;
    plantInSharedDirectories(workspace);
    std::string theirs = workspace.file("sticky/own");
    // Its post-install program would be installed below the destination, not in the root.
    ASSERT_TRUE(setupprogram::replaceInFile(workspace.package().path() + "/web/web.inf",
                                            "PostInstall = bin/post-webcore.sh\n", ""));
    std::string script = workspace.writeSilentScript("InstallWhich = 1\n");
    std::string text = testsupport::readFile(script);
    text = withKey(text, "Components", "base, web");
    text.replace(text.find("Components = webcore, webdocs"), std::string("Components = webcore, webdocs").size(),
                 "Components = webdocs");
    testsupport::writeFile(script, text + "[webcore]\nDestination = " + theirs + "\n");

    RunResult result = setupprogram::runSetup(workspace, {"-s", "-f", script, "-i", workspace.package().path()});

    EXPECT_EQ(result.exitCode, 1) << result.out;
    EXPECT_THAT(result.out, HasSubstr("ERROR: The directory " + theirs +
                                      " can be changed by users other than\n"
                                      "       root and the installing user. Programs installed below it\n"
                                      "       could be replaced before they run as root. Choose another\n"
                                      "       destination for webcore.\n"));
    EXPECT_THAT(result.out, Not(HasSubstr("Installation is complete.")));
    EXPECT_TRUE(workspace.package().calls().empty());
    EXPECT_THAT(entriesBelow(theirs), ElementsAre("bin"));
    EXPECT_FALSE(fs::exists(workspace.root() + "/setup/setup.inf"));
}

// A script path that names a FIFO or a device neither holds the run up nor reads without end.
TEST(SetupSilent, AScriptThatIsNoRegularFileIsRefusedAtOnce) {
    SetupWorkspace workspace;
    std::string fifo = workspace.file("script.fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& script : {fifo, std::string("/dev/zero")}) {
        SCOPED_TRACE(script);
        SetupProcess setup(workspace, {"-s", "-f", script, "-i", workspace.package().path()});
        ASSERT_TRUE(setup.waitForExit());
        RunResult result = setup.finish();
        EXPECT_EQ(result.err, "ERROR:Silent Installation script " + script + ": not a regular file\n");
        EXPECT_TRUE(workspace.package().calls().empty());
        EXPECT_FALSE(fs::exists(workspace.root()));
        EXPECT_TRUE(workspace.leftInTemporary().empty());
    }
}

// A configuration directory that accepts connections and never answers: the run gives up
// at the time limit, names the server and writes nothing into the server root.
TEST(SetupSilent, AConfigurationDirectoryThatNeverAnswersEndsTheRunNamingIt) {
    testsupport::SilentListener silent;
    SetupWorkspace workspace;
    std::string url = "ldap://127.0.0.1:" + std::to_string(silent.port()) + "/o=VelmoraRoot";
    std::string script = workspace.writeSilentScript();
    testsupport::writeFile(script, withKey(testsupport::readFile(script), "ConfigDirectoryLdapURL", url.c_str()));

    SetupProcess setup(workspace, {"-s", "-f", script, "-i", workspace.package().path()});
    ASSERT_TRUE(setup.waitForExit(90));
    RunResult result = setup.finish();

    EXPECT_THAT(refusedRunLog(workspace, result), HasSubstr("Cannot connect to URL \"" + url + "\""));
}

// A configuration directory whose backlog is full never completes the connection: the
// run gives up at the connect limit and names the server, not the credentials.
TEST(SetupSilent, AConfigurationDirectoryThatNeverConnectsEndsTheRunNamingIt) {
    testsupport::FullListener full;
    SetupWorkspace workspace;
    std::string url = "ldap://127.0.0.1:" + std::to_string(full.port()) + "/o=VelmoraRoot";
    std::string script = workspace.writeSilentScript();
    testsupport::writeFile(script, withKey(testsupport::readFile(script), "ConfigDirectoryLdapURL", url.c_str()));

    SetupProcess setup(workspace, {"-s", "-f", script, "-i", workspace.package().path()});
    ASSERT_TRUE(setup.waitForExit(60));
    RunResult result = setup.finish();

    std::string log = refusedRunLog(workspace, result);
    EXPECT_THAT(log, HasSubstr("Cannot connect to URL \"" + url + "\""));
    EXPECT_THAT(result.out + result.err + log, Not(HasSubstr("authenticat")));
}

// A termination or hang-up while a component program runs ends the run (the terminal's
// interrupt and quit keys belong to the program then): the cache with the administrator's
// password goes; only the log stays, in the run's private directory.
TEST(SetupSilent, ATerminationOrHangUpWhileAProgramRunsRemovesTheCache) {
    const struct {
        const char* name;
        int number;
    } signals[] = {{"TERM", SIGTERM}, {"HUP", SIGHUP}};
    for (const auto& sent : signals) {
        SCOPED_TRACE(sent.name);
        SetupWorkspace workspace;
        workspace.package().setExit("pre-webcore", std::string("signal-parent-") + sent.name);
        RunResult result = setupprogram::runSetup(
            workspace, {"-s", "-f", workspace.writeSilentScript(), "-i", workspace.package().path()});
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_EQ(result.signal, 0);
        EXPECT_THAT(result.out,
                    HasSubstr("\nInterrupt [" + std::to_string(sent.number) + "]. Installation aborts.\n"));
        std::vector<std::string> left = workspace.leftInTemporary();
        ASSERT_EQ(left.size(), 2u) << testing::PrintToString(left);
        EXPECT_EQ(left[1], left[0] + "/setup.log");
        EXPECT_THAT(testsupport::readFile(workspace.temporary() + "/" + left[1]),
                    Not(HasSubstr(dirtest::facts().rootPassword)));
    }
}

// An extraction error ends the run with 1; the log went into the server root, and the
// run's private directory goes with the cache.
TEST(SetupSilent, AnExtractionErrorLeavesNothingInTheTemporaryDirectory) {
    SetupWorkspace workspace;
    testsupport::writeFile(workspace.package().archive("tools"), "not a zip archive");
    RunResult result =
        setupprogram::runSetup(workspace, {"-s", "-f", workspace.writeSilentScript(), "-i", workspace.package().path()});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(fs::exists(workspace.root() + "/setup/setup.log"));
    EXPECT_THAT(workspace.leftInTemporary(), ElementsAre());
}

/// Replaces the tools archive by one of many files, so that extracting it takes a while.
void makeToolsArchiveLarge(const SetupWorkspace& workspace, int files) {
    std::string staging = workspace.file("large");
    fs::create_directories(staging + "/tools/many");
    for (int i = 0; i < files; ++i) {
        std::ofstream(staging + "/tools/many/f" + std::to_string(i)) << i << "\n";
    }
    std::string archive = workspace.package().archive("tools");
    fs::remove(archive);
    testsupport::ChildResult zipped =
        testsupport::runCommand({"sh", "-c", "cd \"$1\" && zip -q -r \"$2\" .", "sh", staging, archive});
    ASSERT_EQ(zipped.exitCode, 0) << zipped.err;
}

TEST(SetupSilent, AnInterruptDuringTheExtractionEndsTheRunWithStatus2AndRemovesTheCache) {
    for (int signalNumber : {SIGINT, SIGHUP, SIGQUIT}) {
        SCOPED_TRACE(signalNumber);
        SetupWorkspace workspace;
        const setupfixture::FixturePackage& package = workspace.package();
        makeToolsArchiveLarge(workspace, 8000);
        std::string script = workspace.writeSilentScript();
        SetupProcess setup(workspace, {"-s", "-f", script, "-i", package.path()});
        ASSERT_TRUE(setup.waitForOutput("Extracting Fixture Tools ..."));
        // Some member has landed, so the file log has something to keep.
        ASSERT_TRUE(setupprogram::waitUntil([&] {
            std::error_code error;
            return !fs::is_empty(workspace.root() + "/tools/many", error) && !error;
        }));
        setup.signal(signalNumber);
        RunResult result = setup.finish();

        EXPECT_EQ(result.exitCode, 2) << result.out;
        EXPECT_THAT(result.out,
                    HasSubstr("\nInterrupt [" + std::to_string(signalNumber) + "]. Installation aborts.\n"));
        // Only the log of the run stays behind.
        std::vector<std::string> left = workspace.leftInTemporary();
        ASSERT_EQ(left.size(), 2u);
        EXPECT_THAT(left[0] + " " + left[1], HasSubstr("/setup.log"));
        EXPECT_THAT(package.calls(), Not(testing::Contains("post-base")));
        EXPECT_FALSE(fs::exists(workspace.root() + "/setup/install.inf"));
        // What landed before the signal stays findable.
        EXPECT_TRUE(fs::exists(workspace.root() + "/setup/tools/tools.log"));
    }
}

}  // namespace
