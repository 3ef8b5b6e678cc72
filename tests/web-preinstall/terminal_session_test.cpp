// Interactive runs of web-preinstall on a pseudo-terminal, judged by the
// install cache they leave.
#include "preinstall_runs.h"
#include "support/file_text.h"

#include "foundation/install_info.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

using dialogtest::PtyResult;
using dialogtest::PtyStep;
using preinstalltest::RunAs;
using preinstalltest::Workspace;
using preinstalltest::runPreinstallOnTerminal;

namespace {

/// The machine's JDK, the directory above the "bin/javac" on the PATH.
std::string installedJdk() {
    // realpath follows the links to the real file and returns memory that has to be freed, or null
    // when there is no such file; free accepts null as well. For example, "/opt/jdk/bin/javac"
    // gives "/opt/jdk".
    char* javac = realpath("/usr/bin/javac", nullptr);
    std::string path = javac ? javac : "";
    free(javac);
    size_t bin = path.rfind("/bin/javac");
    return bin == std::string::npos ? std::string() : path.substr(0, bin);
}

// Set before main runs, so the tests can use it without further preparation. It is empty when no
// JDK was found.
const std::string kJdk = installedJdk();
const char* const kPressKey = "Press any key to continue.";

/// The saved cache's values: top-level keys as they are, section keys as "WebServer.<key>".
std::map<std::string, std::string> savedValues(const std::string& path) {
    InstallInfo cache;
    cache.load(path.c_str());
    std::map<std::string, std::string> values;
    for (int i = 0; i < cache.valueCount(); ++i) {
        // Values are read back through InstallInfo and not by searching the text, so the tests do
        // not depend on how the file is laid out.
        values[cache.valueNameAt(i)] = cache.getValue(cache.valueNameAt(i));
    }
    // The section object is owned here. It may be null, so the loop tests it before asking for the
    // count.
    std::unique_ptr<InstallInfo> section(cache.section("WebServer"));
    for (int i = 0; section && i < section->valueCount(); ++i) {
        values[std::string("WebServer.") + section->valueNameAt(i)] = section->getValue(section->valueNameAt(i));
    }
    return values;
}

/// Expects each listed value in the saved cache.
void expectSaved(const std::string& path, const std::map<std::string, std::string>& expected) {
    std::map<std::string, std::string> saved = savedValues(path);
    for (const auto& [key, value] : expected) {
        // operator[] yields an empty string for a key that was not saved, so an expected "" holds
        // both for an empty value and for a missing key. Keys that are not listed are not checked.
        EXPECT_EQ(saved[key], value) << key;
    }
    struct stat status;
    ASSERT_EQ(stat(path.c_str(), &status), 0);
    // The mask keeps the set-user, set-group and sticky bits too, so the mode must be exactly read
    // and write for the owner.
    EXPECT_EQ(status.st_mode & 07777, 0600u) << "the cache holds the administration password";
}

std::string portText(int port) {
    return std::to_string(port);
}

/// The administration login: name, then the same password twice.
std::vector<PtyStep> login(const char* name, const char* password) {
    // A step is the text to wait for and then the keys to type. The first prompt is cut off after
    // the bracket so that the step fits whatever default name is offered.
    return {{"User Name [", std::string(name) + "\n"},
            {"Password: ", std::string(password) + "\n"},
            {"(again): ", std::string(password) + "\n"}};
}

// The order of the parts is the order of the session, because the steps follow one another on the
// terminal.
std::vector<PtyStep> joined(std::initializer_list<std::vector<PtyStep>> parts) {
    std::vector<PtyStep> all;
    for (const auto& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// Attached to the exit code checks: a run that stopped at an unexpected prompt can be understood
// only from what the terminal showed.
std::string failureReport(const PtyResult& run) {
    return "exit " + std::to_string(run.exitCode) + ", signal " + std::to_string(run.signal) + ", stderr: " +
           run.err + "\nterminal:\n" + run.terminal;
}

/// A JDK whose Java is too old for the web server.
void writeOldJdk(const Workspace& work) {
    // An empty file is enough here, as the session expects the complaint about the version and not
    // the one about an invalid directory.
    work.writeFile("oldjdk/bin/javac", "");
    // A shell script plays the Java program and prints its version on standard error, where java
    // -version prints it too.
    work.writeFile("oldjdk/jre/bin/java", "#!/bin/sh\necho 'java version \"1.4.1_02\"' >&2\n");
    // The script must be executable, or no version could be read from it.
    chmod(work.file("oldjdk/jre/bin/java").c_str(), 0755);
}

}  // namespace

TEST(TerminalSession, ExpressInAServerRootAsksUserAdminAndLoginOnly) {
    Workspace work;
    // The mark and the kept cache below let the program find its cache from the start directory,
    // as this run is given no "-f".
    work.writeFile("root/.kelvora", "");
    work.writeFile("root/setup/install.inf",
                   "ServerRoot = " + work.serverRoot() + "\nSelectedComponents = webcore\n");
    // The default group "nobody" is not a group here: refused, then asked again.
    PtyResult run = runPreinstallOnTerminal(
        {"-m", "1"}, work.serverRoot(),
        joined({{{"System User [nobody]: ", "\n"},
                 {"System Group [nobody]: ", "\n"},
                 {"ERROR: The group nobody does not currently exist.", ""},
                 {kPressKey, "x"},
                 {"System User [nobody]: ", "\n"},
                 {"System Group [nobody]: ", "nogroup\n"},
                 {"Administration Server as [root]: ", "\n"}},
                login("webadmin", "s3cret")}));
    // Asserted, not just expected: the saved values mean nothing if the session did not reach its
    // end.
    ASSERT_EQ(run.exitCode, 0) << failureReport(run);
    std::string root = work.serverRoot();
    // Only the users, the group and the login were typed. The ports, the content root, start on
    // boot and the JDK are the values an express run fills in without asking, and the two paths
    // are built from the server root.
    expectSaved(work.file("root/setup/install.inf"),
                {{"KelvoraUserID", "nobody"},
                 {"KelvoraGroup", "nogroup"},
                 {"WebServer.Upgrade", "False"},
                 {"WebServer.KelvoraUserID", "nobody"},
                 {"WebServer.KelvoraGroup", "nogroup"},
                 {"WebServer.AdminSysUser", "root"},
                 {"WebServer.AdminName", "webadmin"},
                 {"WebServer.AdminPassword", "s3cret"},
                 {"WebServer.AdminPort", "8888"},
                 {"WebServer.HttpPort", "80"},
                 {"WebServer.HttpDocRoot", root + "/docs"},
                 {"WebServer.StartOnBoot", "yes"},
                 {"WebServer.JDK_DIR", root + "/bin/https/jdk"},
                 {"WebServer.JDK_LIBPATH", ""}});
    EXPECT_NE(run.terminal.find("Orvane Web Server Installation/Uninstallation"), std::string::npos);
}

TEST(TerminalSession, CustomRunChecksPortsPasswordsAndTheJdkDirectory) {
    Workspace work;
    writeOldJdk(work);
    // No JDK among the components, so the run has to ask for a JDK directory.
    work.writeCache("SelectedComponents = webcore, search\n");
    // Both ports must be free at run time. The administration port is typed again as the web
    // server port below, to be refused as equal to the one just accepted.
    int adminPort = preinstalltest::freePort();
    int httpPort = preinstalltest::freePort();
    // Each wrong entry is followed by its error, a key press and the same question again. After
    // the refused port the web server prompt offers that port as its default instead of 80.
    // "nojdk" is never created, so it fails as a directory, while "oldjdk" gets as far as the
    // version check.
    PtyResult run = runPreinstallOnTerminal(
        {"-f", work.cachePath(), "-m", "3"}, work.path(),
        joined({{{"System User [nobody]: ", "\n"},
                 {"System Group [nobody]: ", "nogroup\n"},
                 {"Administration Server as [root]: ", "\n"},
                 {"User Name [admin]: ", "\n"},
                 {"Password: ", "\n"},  // an empty password is asked again
                 {"Password: ", "one\n"},
                 {"(again): ", "two\n"},
                 {"ERROR: Passwords don't match.", ""},
                 {kPressKey, "x"}},
                login("admin", "pw"),
                {{"Admin Server Port [8888]: ", portText(adminPort) + "\n"},
                 {"Web Server Port [80]: ", portText(adminPort) + "\n"},
                 {"ERROR: Unable to bind to port " + portText(adminPort) + ".", ""},
                 {kPressKey, "x"},
                 {"Web Server Port [" + portText(adminPort) + "]: ", portText(httpPort) + "\n"},
                 {"Content Root [", "\n"},
                 {"Start On Boot [yes]: ", "yess\n"},
                 {"JDK Directory: ", work.file("nojdk") + "\n"},
                 {"ERROR: Invalid JDK directory.", ""},
                 {kPressKey, "x"},
                 {"JDK Directory: ", work.file("oldjdk") + "\n"},
                 {"ERROR: Invalid JDK version.", ""},
                 {kPressKey, "x"},
                 {"JDK Directory: ", kJdk + "\n"},
                 {"JDK LIBPATH: ", "\n"}}}));
    ASSERT_EQ(run.exitCode, 0) << failureReport(run);
    // "yess" is saved just as it was typed, and the first pair of differing passwords leaves no
    // trace.
    expectSaved(work.cachePath(), {{"WebServer.AdminName", "admin"},
                                   {"WebServer.AdminPassword", "pw"},
                                   {"WebServer.AdminPort", portText(adminPort)},
                                   {"WebServer.HttpPort", portText(httpPort)},
                                   {"WebServer.HttpDocRoot", work.serverRoot() + "/docs"},
                                   {"WebServer.StartOnBoot", "yess"},
                                   {"WebServer.JDK_DIR", kJdk},
                                   {"WebServer.JDK_LIBPATH", ""}});
}

TEST(TerminalSession, AnOrdinaryUserRunsTheServerAsItselfWithoutStartOnBoot) {
    Workspace work;
    // Another user's answers are replaced; the bundled JDK ends the questions after the content root.
    work.writeCache("SelectedComponents = webcore, JDK\n\n[WebServer]\nKelvoraUserID = root\nKelvoraGroup = root\n");
    // The prompts offer nobody and its group nogroup, not the root values from the cache. The
    // administration user still defaults to root, which an ordinary user may not choose, so that
    // question comes back until "nobody" is typed.
    PtyResult run = runPreinstallOnTerminal(
        {"-f", work.cachePath()}, work.path(),
        joined({{{"System User [nobody]: ", "\n"},
                 {"System Group [nogroup]: ", "\n"},
                 {"Administration Server as [root]: ", "\n"},
                 {"ERROR: The system will not allow you to run the Administration", ""},
                 {kPressKey, "x"},
                 {"Administration Server as [root]: ", "nobody\n"}},
                login("admin", "pw"),
                {{"Admin Server Port [8888]: ", portText(preinstalltest::freePort()) + "\n"},
                 {"Web Server Port [80]: ", portText(preinstalltest::freePort()) + "\n"},
                 {"Content Root [", "\n"}}}),
        RunAs::nobody);
    ASSERT_EQ(run.exitCode, 0) << failureReport(run);
    // Searching the whole terminal output proves that these questions were never shown, which the
    // saved values alone could not.
    EXPECT_EQ(run.terminal.find("Start On Boot"), std::string::npos);
    EXPECT_EQ(run.terminal.find("JDK Directory"), std::string::npos);
    expectSaved(work.cachePath(), {{"KelvoraUserID", "nobody"},
                                   {"KelvoraGroup", "nogroup"},
                                   {"WebServer.KelvoraUserID", "nobody"},
                                   {"WebServer.KelvoraGroup", "nogroup"},
                                   {"WebServer.AdminSysUser", "nobody"},
                                   {"WebServer.StartOnBoot", "no"}});
}

TEST(TerminalSession, GoingBackSkipsTheStepsThatAreNotShown) {
    Workspace work;
    work.writeCache("SelectedComponents = webcore\n");
    std::string adminPort = portText(preinstalltest::freePort());
    std::string httpPort = portText(preinstalltest::freePort());
    // Going back from the password returns to the administration user, whose prompt now offers the
    // earlier answer "nobody" as its default. Name and password are then asked afresh. The second
    // way back leads from the JDK directory to the content root, where a new path replaces the
    // default accepted before.
    PtyResult run = runPreinstallOnTerminal(
        {"-f", work.cachePath()}, work.path(),
        {{"System User [nobody]: ", "\n"},
         {"System Group [nogroup]: ", "\n"},
         {"Administration Server as [root]: ", "nobody\n"},
         {"User Name [admin]: ", "\n"},
         {"Password: ", "\x02"},  // Control-B at the password goes back to the administration user
         {"Administration Server as [nobody]: ", "\n"},
         {"User Name [admin]: ", "\n"},
         {"Password: ", "pw\n"},
         {"(again): ", "pw\n"},
         {"Admin Server Port [8888]: ", adminPort + "\n"},
         {"Web Server Port [80]: ", httpPort + "\n"},
         {"Content Root [", "\n"},
         // The start-on-boot step is not shown to an ordinary user: back lands on the content root.
         {"JDK Directory: ", "\x02"},
         {"Content Root [", "/srv/content\n"},
         {"JDK Directory: ", kJdk + "\n"},
         {"JDK LIBPATH: ", "lib\n"}},
        RunAs::nobody);
    ASSERT_EQ(run.exitCode, 0) << failureReport(run);
    EXPECT_EQ(run.terminal.find("Start On Boot"), std::string::npos);
    // The content root is the one typed after going back, and StartOnBoot is "no" although its
    // question never appeared.
    expectSaved(work.cachePath(), {{"WebServer.AdminSysUser", "nobody"},
                                   {"WebServer.AdminPort", adminPort},
                                   {"WebServer.HttpDocRoot", "/srv/content"},
                                   {"WebServer.StartOnBoot", "no"},
                                   {"WebServer.JDK_DIR", kJdk},
                                   {"WebServer.JDK_LIBPATH", "lib"}});
}

TEST(TerminalSession, AnUpgradeShowsNoScreenAndKeepsThePreviousAnswers) {
    Workspace work;
    // The record of a previous installation in the server root turns the run into an upgrade. It
    // is copied from a fixture, so the program works on the workspace's copy.
    work.writeFile("root/setup/WebServer/WebServer.inf",
                   testsupport::readFile(std::string(getenv("FIXTURES_DIR")) +
                                         "/web-preinstall/roots/web-empty-qrthcore/setup/WebServer/WebServer.inf"));
    // This cache has no WebServer section, so the answers expected below can come only from the
    // previous record.
    work.writeCache("SelectedComponents = webcore\n");
    // No steps at all: nothing is typed, and the run must end by itself.
    PtyResult run = runPreinstallOnTerminal({"-f", work.cachePath()}, work.path(), {});
    ASSERT_EQ(run.exitCode, 0) << failureReport(run);
    EXPECT_EQ(run.terminal.find("System User"), std::string::npos);
    // The ports, the login and the paths are those of the previous record and not the defaults
    // 8888, 80 and "/docs" that a new installation gets.
    expectSaved(work.cachePath(), {{"WebServer.Upgrade", "True"},
                                   {"WebServer.KelvoraUserID", "nobody"},
                                   {"WebServer.KelvoraGroup", "nogroup"},
                                   {"WebServer.AdminPort", "8899"},
                                   {"WebServer.HttpPort", "8080"},
                                   {"WebServer.AdminSysUser", "root"},
                                   {"WebServer.AdminName", "previousadmin"},
                                   {"WebServer.AdminPassword", "previoussecret"},
                                   // A recorded content root is a whole path already.
                                   {"WebServer.HttpDocRoot", "/srv/previous-docs"},
                                   {"WebServer.StartOnBoot", "no"},
                                   {"WebServer.JDK_DIR", "/opt/previous-jdk"}});
}

TEST(TerminalSession, ACacheThatCannotBeProtectedIsNotSaved) {
    Workspace work;
    // The bundled JDK ends the questions after the content root, so the failure to save is the
    // next thing on the terminal.
    work.writeCache("SelectedComponents = webcore, jdk\n");
    // Another user's readable cache: the ordinary user cannot narrow it to 0600.
    ASSERT_EQ(chown(work.cachePath().c_str(), 0, 0), 0);
    // Mode 0666 lets nobody write the file, but only its owner or root may change the mode. Saving
    // therefore fails at the protection and not at the writing.
    ASSERT_EQ(chmod(work.cachePath().c_str(), 0666), 0);
    // Read after the owner and mode have been set, right before the run, for the comparison at the
    // end.
    std::string before = testsupport::readFile(work.cachePath());
    PtyResult run = runPreinstallOnTerminal(
        {"-f", work.cachePath()}, work.path(),
        joined({{{"System User [nobody]: ", "\n"},
                 {"System Group [nogroup]: ", "\n"},
                 {"Administration Server as [root]: ", "nobody\n"}},
                login("admin", "pw"),
                {{"Admin Server Port [8888]: ", portText(preinstalltest::freePort()) + "\n"},
                 {"Web Server Port [80]: ", portText(preinstalltest::freePort()) + "\n"},
                 {"Content Root [", "\n"},
                 {"ERROR: Install cache not saved.", ""},
                 {kPressKey, "x"}}}),
        RunAs::nobody);
    EXPECT_EQ(run.exitCode, 255) << failureReport(run);
    // The file was writable, so equal contents show that the password was not written into a cache
    // others can read.
    EXPECT_EQ(testsupport::readFile(work.cachePath()), before);
}

TEST(TerminalSession, ARefusalIsShownInAnAlertAndEndsTheRun) {
    Workspace work;
    work.writeCache("SelectedComponents = webcore\n");
    std::string before = testsupport::readFile(work.cachePath());
    // The same refusal that a silent run prints appears here on the screen and waits for a key. It
    // comes before the first question, so the steps type no answers.
    PtyResult run = runPreinstallOnTerminal({"-f", work.cachePath(), "-m", "1"}, work.path(),
                                            {{"Express Install requires that the server run as root", ""},
                                             {kPressKey, "x"}},
                                            RunAs::nobody);
    EXPECT_EQ(run.exitCode, 255) << failureReport(run);
    EXPECT_EQ(run.terminal.find("System User"), std::string::npos);
    // A refused run must leave the cache as it was.
    EXPECT_EQ(testsupport::readFile(work.cachePath()), before);
}
