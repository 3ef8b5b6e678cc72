/*
 * Starts setup as a child process inside a private workspace and gathers its exit status and
 * output. A SetupProcess sends the child's output to files, which the wait methods poll while it
 * runs and finish() reads once it has ended. The process id is the shared state: it is positive
 * while a child is still to be collected and -1 otherwise, and signalling, waiting and destruction
 * all depend on it. The workspace must outlive its processes, because their output files lie in
 * it.
 */
#include "setup_run.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/child_process.h"
#include "support/file_text.h"

namespace setupprogram {

namespace fs = std::filesystem;

// The 4000 sleeps of 5 ms make up the 20 s; time spent in done comes on top. The call after the
// loop catches a condition met during the last sleep.
bool waitUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 4000; ++i) {
        if (done()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
}

SetupWorkspace::SetupWorkspace(const std::string& rootPlace) : rootPlace_(rootPlace) {
    fs::create_directories(temporary());
    fs::create_directories(file("home"));
    package_ = std::make_unique<setupfixture::FixturePackage>(dir_.path());
}

std::vector<std::string> SetupWorkspace::leftInTemporary() const {
    std::vector<std::string> left;
    for (const auto& entry : fs::recursive_directory_iterator(temporary())) {
        left.push_back(fs::relative(entry.path(), temporary()).string());
    }
    return left;
}

const std::string& SetupWorkspace::domain() {
    // Tests that need no domain never set up the directory parts. The subtree refers to the server
    // view, so the view is created first; being declared before domain_, it is also destroyed
    // after it.
    if (!domain_) {
        server_ = std::make_unique<dirtest::ServerView>();
        domain_ = std::make_unique<dirtest::TestSubtree>(*server_, dirtest::facts().configSuffix, "setup-domain");
    }
    return domain_->name();
}

std::string SetupWorkspace::writeSilentScript(const std::string& extraGeneral, const std::string& typedRoot) {
    const dirtest::DirectoryFacts& facts = dirtest::facts();
    std::string path = file("silent.inf");
    std::string serverRoot = typedRoot.empty() ? root() : typedRoot;
    // The extra lines go in before the [web] heading so that they still belong to [General]. They
    // must end with a newline, or the heading would be joined to the last of them. A second call
    // overwrites the same file.
    testsupport::writeFile(path, "[General]\nFullMachineName = setup-test.example.com\nServerRoot = " + serverRoot +
                                     "\nComponents = base, web, tools\nKelvoraUserID = nobody\n"
                                     "KelvoraGroup = nogroup\nConfigDirectoryLdapURL = " + facts.url +
                                     "/o=VelmoraRoot\nConfigDirectoryAdminID = " + facts.rootDn +
                                     "\nConfigDirectoryAdminPwd = " + facts.rootPassword + "\nAdminDomain = " +
                                     domain() + "\n" + extraGeneral + "[web]\nComponents = webcore, webdocs\n");
    chmod(path.c_str(), 0600);
    return path;
}

namespace {

/// The environment settings of every run in the workspace.
std::vector<std::string> runSettings(const SetupWorkspace& workspace) {
    // LDAPNOINIT keeps the OpenLDAP library from reading the host's or the user's LDAP settings,
    // which could change the outcome of a run.
    return {"TMPDIR=" + workspace.temporary(), "HOME=" + workspace.file("home"), "LDAPNOINIT=1"};
}

}  // namespace

SetupProcess::SetupProcess(const SetupWorkspace& workspace, const std::vector<std::string>& arguments)
    : SetupProcess(workspace, SETUP_PROGRAM, arguments) {}

SetupProcess::SetupProcess(const SetupWorkspace& workspace, const std::string& program,
                           const std::vector<std::string>& arguments, const std::string& name)
    : outPath_(workspace.file(name + ".out")), errPath_(workspace.file(name + ".err")) {
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    // A program that tries to read its input gets end of file at once instead of hanging the test.
    int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
    // Truncating matters when a name is used again: the wait methods would otherwise find text
    // from the previous run.
    int out = open(outPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    int err = open(errPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (in >= 0 && out >= 0 && err >= 0) {
        pid_ = testsupport::startCommand(argv, in, out, err, runSettings(workspace));
    }
    // The failure goes into the error file, so finish() hands it to the test in err together with
    // exit code 127.
    if (pid_ < 0 && err >= 0) {
        dprintf(err, "cannot start %s: %s\n", program.c_str(), strerror(errno));
    }
    for (int fd : {in, out, err}) {
        if (fd >= 0) {
            close(fd);
        }
    }
}

SetupProcess::~SetupProcess() {
    // Kills and collects a child the test left running, for instance after a failed assertion.
    // After finish() the id is -1 and nothing happens here.
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        finish();
    }
}

bool SetupProcess::waitForOutput(const std::string& text) {
    return waitUntil([&] { return testsupport::readFile(outPath_).find(text) != std::string::npos; });
}

bool SetupProcess::waitForError(const std::string& text) {
    return waitUntil([&] { return testsupport::readFile(errPath_).find(text) != std::string::npos; });
}

void SetupProcess::signal(int signalNumber) {
    // The check is essential: kill() with -1 would signal every process the user is allowed to
    // signal.
    if (pid_ > 0) {
        kill(pid_, signalNumber);
    }
}

void SetupProcess::interrupt() {
    signal(SIGINT);
}

bool SetupProcess::waitForExit(int seconds) {
    if (pid_ < 0) {
        return true;
    }
    for (int tenths = 0; tenths < seconds * 10; ++tenths) {
        siginfo_t info{};
        // WNOWAIT leaves the ended child uncollected, so finish() can still get its status. With
        // WNOHANG the call also returns 0 while the child runs; si_pid then stays 0, hence the
        // comparison.
        if (waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid_) {
            return true;
        }
        usleep(100000);
    }
    return false;
}

RunResult SetupProcess::finish() {
    RunResult result;
    if (pid_ > 0) {
        testsupport::waitForChild(pid_, result.exitCode, result.signal);
    } else {
        result.exitCode = 127;  // not started, as a shell reports it
    }
    // Marks the child as collected, since the system may give its id to another process. A further
    // finish() would report 127 with the same output.
    pid_ = -1;
    result.out = testsupport::readFile(outPath_);
    result.err = testsupport::readFile(errPath_);
    return result;
}

bool replaceInFile(const std::string& path, const std::string& from, const std::string& to) {
    std::string text = testsupport::readFile(path);
    size_t at = text.find(from);
    if (at == std::string::npos) {
        return false;
    }
    testsupport::writeFile(path, text.replace(at, from.size(), to));
    return true;
}

RunResult runSetup(const SetupWorkspace& workspace, const std::vector<std::string>& arguments) {
    return SetupProcess(workspace, arguments).finish();
}

RunResult runSetupWithOutputClosed(const SetupWorkspace& workspace, const std::vector<std::string>& arguments) {
    std::vector<std::string> argv{SETUP_PROGRAM};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    testsupport::ChildResult run = testsupport::runWithOutputClosed(argv, runSettings(workspace));
    return {run.exitCode, run.signal, run.out, run.err};
}

const char* setupProgram() {
    return SETUP_PROGRAM;
}

bool waitForFile(const std::string& path) {
    return waitUntil([&] { return fs::exists(path); });
}

std::vector<std::string> fileIdentities(const std::string& directory) {
    std::vector<std::string> identities;
    for (const auto& entry : fs::recursive_directory_iterator(directory)) {
        struct stat status {};
        // lstat does not follow links while is_regular_file does, so a link to a regular file is
        // listed with the link's own inode and time.
        if (entry.is_regular_file() && lstat(entry.path().c_str(), &status) == 0) {
            identities.push_back(entry.path().string() + " " + std::to_string(status.st_ino) + " " +
                                 std::to_string(status.st_mtim.tv_sec) + "." +
                                 std::to_string(status.st_mtim.tv_nsec));
        }
    }
    // Directory iteration has no fixed order; sorting lets two lists be compared directly.
    std::sort(identities.begin(), identities.end());
    return identities;
}

}  // namespace setupprogram
