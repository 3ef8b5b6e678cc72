// Silent runs of web-preinstall, as setup starts it: refusals, the check of the
// WebServer answers with its log lines, and the exit codes.
#include "preinstall_runs.h"
#include "support/file_text.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <sys/stat.h>
#include <map>
#include <string>

using preinstalltest::HeldPort;
using preinstalltest::RunAs;
using preinstalltest::Workspace;
using preinstalltest::runPreinstall;
using testsupport::ChildResult;
using testsupport::readFile;

namespace {

// A null with the type const char*, so that it can stand beside string literals as a value in the
// maps of changes.
const char* const kAbsent = nullptr;

/// An install cache whose answers pass the silent check when run by root;
/// a change names a key ("WebServer.<key>" in the section) and its new value,
/// or kAbsent to leave the key out.
std::string silentCache(const std::map<std::string, const char*>& changes) {
    // The ports are picked at run time because the silent check really tries to bind them; a fixed
    // number could be taken on the machine.
    std::string adminPort = std::to_string(preinstalltest::freePort());
    std::string httpPort = std::to_string(preinstalltest::freePort());
    std::map<std::string, std::string> top = {{"KelvoraUserID", "nobody"}, {"KelvoraGroup", "nogroup"},
                                              {"SelectedComponents", "webcore, jdk"}};
    // AdminSysUser is root here, so the unchanged answers pass only for a run by root. Cases run
    // as nobody have to change it to pass.
    std::map<std::string, std::string> section = {{"AdminSysUser", "root"}, {"AdminName", "admin"},
                                                  {"AdminPassword", "secret"}, {"AdminPort", adminPort},
                                                  {"HttpPort", httpPort}};
    for (const auto& [key, value] : changes) {
        // rfind with position 0 matches only at the start, so this is a prefix test.
        // "WebServer.AdminPort" goes to the section as "AdminPort", its first ten characters cut
        // off, and "KelvoraGroup" goes to the top level unchanged.
        bool inSection = key.rfind("WebServer.", 0) == 0;
        auto& values = inSection ? section : top;
        std::string name = inSection ? key.substr(10) : key;
        if (value) {
            // Replaces a default or adds a key that has none, such as Upgrade.
            values[name] = value;
        } else {
            values.erase(name);
        }
    }
    std::string text;
    // The top-level keys have to be written before the section header, since what follows the
    // header belongs to the section. writeCache puts the ServerRoot line in front of this text for
    // the same reason.
    for (const auto& [key, value] : top) {
        text += key + " = " + value + "\n";
    }
    text += "\n[WebServer]\n";
    for (const auto& [key, value] : section) {
        text += key + " = " + value + "\n";
    }
    return text;
}

// The log and the cache both lie in the work directory, which nobody may write to as well, so the
// same call serves either user.
ChildResult runSilent(const Workspace& work, RunAs user = RunAs::root) {
    return runPreinstall({"-s", "-l", work.file("setup.log"), "-f", work.cachePath()}, work.path(), user);
}

// Leaves out what the log line has before the dash, so the tests search for this text instead of
// comparing the whole log. A message that ends in a newline itself is followed by a second one.
std::string fatalLine(const std::string& message) {
    return "- [WebServer] Fatal " + message + "\n";
}

struct SilentCase {
    const char* name;
    // Keys and values as silentCache takes them. An empty map leaves the complete set of answers.
    std::map<std::string, const char*> changes;
    RunAs user;
    const char* logged;  ///< the message of the one log line; nullptr: the check passes
};

}  // namespace

// Several cases leave out two answers but expect only the earlier one to be named, which pins the
// order of the checks: without AdminSysUser and AdminName, only "Missing AdminSysUser." is logged.
// "admin user not allowed" changes no answer; it fails because nobody runs the check with root as
// the administration user.
TEST(SilentCheck, EachAnswerIsCheckedInOrderAndAFailureIsOneFatalLine) {
    const SilentCase cases[] = {
        {"complete", {}, RunAs::root, nullptr},
        {"no user", {{"KelvoraUserID", kAbsent}, {"KelvoraGroup", kAbsent}}, RunAs::root, "Missing KelvoraUserID."},
        {"no group", {{"KelvoraGroup", kAbsent}}, RunAs::root, "Missing KelvoraGroup."},
        {"no admin user", {{"WebServer.AdminSysUser", kAbsent}, {"WebServer.AdminName", kAbsent}}, RunAs::root,
         "Missing AdminSysUser."},
        {"unknown admin user", {{"WebServer.AdminSysUser", "no-such-user-h19"}}, RunAs::root,
         "Specified AdminSysUser does not currently exist."},
        {"admin user not allowed", {}, RunAs::nobody,
         "Cannot run Administration server as specified AdminSysUser."},
        {"no admin name", {{"WebServer.AdminName", kAbsent}}, RunAs::root, "Missing AdminName."},
        {"no password", {{"WebServer.AdminPassword", kAbsent}}, RunAs::root, "Missing AdminPassword."},
        {"no admin port", {{"WebServer.AdminPort", kAbsent}, {"WebServer.HttpPort", kAbsent}}, RunAs::root,
         "Missing AdminPort."},
        {"no http port", {{"WebServer.HttpPort", kAbsent}}, RunAs::root, "Missing HttpPort."},
        {"trailing letter", {{"WebServer.AdminPort", "80a"}}, RunAs::root,
         "ERROR:  Port 80a is not a valid port number.\n        Please try again."},
        {"port zero", {{"WebServer.HttpPort", "0"}}, RunAs::root,
         "ERROR: Port 0 is not a valid port number.\n       Please choose another port less than 65535.\n"},
        {"port too high", {{"WebServer.AdminPort", "65536"}}, RunAs::root,
         "ERROR: Port 65536 is not a valid port number.\n       Please choose another port less than 65535.\n"},
        {"upgrade in any case skips the ports", {{"WebServer.Upgrade", "tRUE"}, {"WebServer.AdminPort", kAbsent}},
         RunAs::root, nullptr},
        {"no upgrade checks the ports", {{"WebServer.Upgrade", "False"}, {"WebServer.AdminPort", kAbsent}},
         RunAs::root, "Missing AdminPort."},
        {"nobody as itself", {{"WebServer.AdminSysUser", "nobody"}}, RunAs::nobody, nullptr},
    };
    for (const SilentCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh directory for each case, so that the log holds the lines of this run alone.
        Workspace work;
        work.writeCache(silentCache(c.changes));
        std::string cacheBefore = readFile(work.cachePath());
        ChildResult run = runSilent(work, c.user);
        std::string log = readFile(work.file("setup.log"));
        if (c.logged) {
            EXPECT_EQ(run.exitCode, 255);
            // Equal first and last positions mean that the separator occurs at most once. They are
            // equal too when it is missing altogether, so the search for the fatal line below is
            // what proves that a line was written.
            EXPECT_EQ(log.find(" - "), log.rfind(" - ")) << "one line only: " << log;
            EXPECT_NE(log.find(fatalLine(c.logged)), std::string::npos) << log;
        } else {
            EXPECT_EQ(run.exitCode, 0) << log;
            EXPECT_EQ(log.find("Fatal"), std::string::npos) << log;
        }
        EXPECT_EQ(readFile(work.cachePath()), cacheBefore) << "a silent run writes nothing";
    }
}

TEST(SilentCheck, PortsInUseOrEqualAreRefusedForThePortThatCannotBeBound) {
    // Stays bound for the whole test, since the runs below need the port to be taken when they
    // check it.
    HeldPort held;
    std::string inUse = std::to_string(held.port());
    // In the last case the administration port is accepted first and the web port is then refused
    // for being equal to it. The number can be fixed here: if something else held 18931, the
    // administration port would be refused with the same text.
    struct {
        const char* name;
        std::string adminPort;
        std::string httpPort;
        std::string refused;
    } cases[] = {
        {"admin port in use", inUse, std::to_string(preinstalltest::freePort()), inUse},
        {"http port in use", std::to_string(preinstalltest::freePort()), inUse, inUse},
        {"equal ports", "18931", "18931", "18931"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Workspace work;
        // The pointers belong to the strings in c. silentCache copies the values into its own
        // strings, so nothing points at them once it has returned.
        work.writeCache(silentCache({{"WebServer.AdminPort", c.adminPort.c_str()},
                                     {"WebServer.HttpPort", c.httpPort.c_str()}}));
        ChildResult run = runSilent(work);
        EXPECT_EQ(run.exitCode, 255);
        EXPECT_NE(readFile(work.file("setup.log"))
                      .find(fatalLine("ERROR: Unable to bind to port " + c.refused +
                                      ".\n       Please choose another port.\n")),
                  std::string::npos);
    }
}

TEST(SilentCheck, WithoutLogOptionTheLogIsTheSetupLogOfTheStartDirectory) {
    Workspace work;
    // The file itself does not matter; writing it creates the "setup" directory in which the run
    // is expected to put its log.
    work.writeFile("setup/keep", "");
    // One answer is left out so that there is a fatal line to look for.
    work.writeCache(silentCache({{"WebServer.AdminName", kAbsent}}));
    // Started without runSilent, because that passes the "-l" option whose absence is tested here.
    ChildResult run = runPreinstall({"-s", "-f", work.cachePath()}, work.path());
    EXPECT_EQ(run.exitCode, 255);
    EXPECT_NE(readFile(work.file("setup/setup.log")).find(fatalLine("Missing AdminName.")), std::string::npos);
}

TEST(SilentCheck, UnknownOptionsAndReconfigureChangeNothing) {
    Workspace work;
    // These answers pass the check on their own, so exit code 0 shows that neither the extra
    // options nor the stray word at the end stop the run.
    work.writeCache(silentCache({}));
    ChildResult run = runPreinstall({"-s", "-S", "-r", "-l", work.file("setup.log"), "-f", work.cachePath(),
                                     "extra"}, work.path());
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.err.find("invalid option"), std::string::npos) << run.err;
}

TEST(Refusals, InstallCacheProblemsAreRefusedBeforeAnythingElse) {
    Workspace work;
    // Has the section but no ServerRoot, and the next file has it the other way round, so each can
    // be refused for one reason only.
    work.writeFile("no-server-root.inf", "SelectedComponents = webcore\n\n[WebServer]\nAdminName = admin\n");
    work.writeFile("no-section.inf", "ServerRoot = " + work.serverRoot() + "\n");
    // Marks "root" as a server root. The last run starts there without "-f" and gets "not found"
    // for the cache it looks for, while a run from the work directory, which has no such mark,
    // gets "not specified".
    work.writeFile("root/.kelvora", "");
    // Opening a FIFO for reading waits for a writer, and /dev/zero has no end, so a program that
    // read its cache without looking at the file type first would hang on either.
    std::string fifo = work.file("fifo.inf");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    struct {
        const char* name;
        std::vector<std::string> args;
        std::string shown;
    } cases[] = {
        {"missing cache", {"-s", "-f", work.file("missing.inf")}, "ERROR: Install cache not found.\n"},
        {"silent without cache", {"-s"}, "ERROR: Install cache not specified.\n"},
        {"interactive outside a server root", {}, "ERROR: Install cache not specified.\n"},
        {"no server root", {"-s", "-f", work.file("no-server-root.inf")},
         "ERROR: Invalid install cache. No ServerRoot.\n"},
        {"no WebServer section", {"-s", "-f", work.file("no-section.inf")},
         "ERROR: Invalid install cache. No WebServer section.\n"},
        {"FIFO as cache", {"-s", "-f", fifo}, "ERROR: Install cache " + fifo + ": not a regular file.\n"},
        {"device as cache", {"-s", "-f", "/dev/zero"}, "ERROR: Install cache /dev/zero: not a regular file.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ChildResult run = runPreinstall(c.args, work.path());
        EXPECT_EQ(run.exitCode, 255);
        // These refusals are expected on standard output, word for word and with nothing else,
        // unlike the answers' errors, which go to the log.
        EXPECT_EQ(run.out, c.shown);
    }
    // A server root without its kept cache has no server root to offer.
    ChildResult inRoot = runPreinstall({}, work.serverRoot());
    EXPECT_EQ(inRoot.exitCode, 255);
    EXPECT_EQ(inRoot.out, "ERROR: Install cache not found.\n");
}

TEST(Refusals, OlderServerGenerationsAreRefusedInOrder) {
    // FIXTURES_DIR has to be set in the environment: getenv returns null otherwise, and a string
    // must not be built from null.
    const std::string roots = std::string(getenv("FIXTURES_DIR")) + "/web-preinstall/roots/";
    const char* const velocan =
        "Velocan 4.X cannot be upgraded in place.\n\nPlease exit the installer and select a different server root.\n";
    const char* const oldWebServer =
        "Web Server 4.1, 6.0, and 6.1 cannot be upgraded in place.\n\nPlease exit the installer and select a "
        "different server root.\n";
    const char* const console5 =
        "Console 5.X and Web Server cannot coexist.\n\nPlease exit the installer and select a different server "
        "root.\n";
    struct {
        const char* root;
        bool withSection;
        const char* shown;  ///< nullptr: accepted
    } cases[] = {
        // Refused before the cache's sections are looked at.
        {"velocan-and-prestan", false, velocan},
        {"prestan", true,
         "Prestan 4.0 cannot be upgraded in place.\n\nPlease exit the installer and select a different server "
         "root.\n"},
        {"web41", true, oldWebServer},
        {"web-empty-qrthcore", true, nullptr},
        {"console5", true, console5},
        {"console451", true, console5},
        {"console45", true, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.root);
        Workspace work;
        // ServerRoot points straight at the fixture directory, so the runs look at the shared
        // files themselves and not at copies.
        std::string cache = "ServerRoot = " + roots + c.root + "\nKelvoraUserID = nobody\nKelvoraGroup = nogroup\n";
        if (c.withSection) {
            // Upgrade = True skips the port checks, as the case table of the silent check shows,
            // so an accepted root needs no port answers to end with 0.
            cache += "\n[WebServer]\nUpgrade = True\nAdminSysUser = root\nAdminName = admin\nAdminPassword = x\n";
        }
        work.writeFile("cache.inf", cache);
        ChildResult run = runSilent(work);
        EXPECT_EQ(run.exitCode, c.shown ? 255 : 0);
        // An accepted root must print nothing at all.
        EXPECT_EQ(run.out, c.shown ? c.shown : "");
    }
}

TEST(Refusals, ExpressNeedsRootButOnlyWhenAsked) {
    // The program's own wording, line breaks included, because the output is compared as a whole.
    const char* const express =
        "Express Install requires that the server run as root because\nthe default HTTP port of 80 requires "
        "superuser access.\n\nPlease exit the installer and try again.\n";
    struct {
        const char* name;
        std::vector<std::string> typeOption;
        RunAs user;
        const char* shown;
    } cases[] = {
        {"express by nobody", {"-m", "1"}, RunAs::nobody, express},
        {"express by root", {"-m", "1"}, RunAs::root, ""},
        {"as setup starts it, by nobody", {}, RunAs::nobody, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Workspace work;
        // With nobody as the administration user the answers pass for root and for nobody alike.
        // The default, root, would make both runs by nobody fail for another reason.
        work.writeCache(silentCache({{"WebServer.AdminSysUser", "nobody"}}));
        std::vector<std::string> args = {"-s", "-l", work.file("setup.log"), "-f", work.cachePath()};
        // The case without a type option gets the plain arguments, which shows that nobody is
        // refused because of "-m 1" and not for being an ordinary user.
        args.insert(args.end(), c.typeOption.begin(), c.typeOption.end());
        ChildResult run = runPreinstall(args, work.path(), c.user);
        EXPECT_EQ(run.out, c.shown);
        // An empty expected text marks an accepted run.
        EXPECT_EQ(run.exitCode, c.shown[0] ? 255 : 0);
    }
}
