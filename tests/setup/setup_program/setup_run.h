// Runs of the built setup program in a test: the package, the answers, the process and its terminal.
#pragma once

#include <sys/types.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "directory_server.h"
#include "fixture_package.h"
#include "support/temp_dir.h"

namespace setupprogram {

struct RunResult {
    int exitCode = -1;
    int signal = 0;
    std::string out;
    std::string err;
};

/// A fixture package, a fresh server root below a private directory, and the private
/// temporary directory (TMPDIR) and home of the setup runs.
class SetupWorkspace {
public:
    /// rootPlace: where root() lies, relative to the private directory.
    explicit SetupWorkspace(const std::string& rootPlace = "root");

    const setupfixture::FixturePackage& package() const { return *package_; }
    std::string root() const { return dir_.file(rootPlace_); }
    std::string temporary() const { return dir_.file("tmp"); }
    std::string file(const std::string& relative) const { return dir_.file(relative); }
    /// The entries left in the temporary directory, recursively, relative to it.
    std::vector<std::string> leftInTemporary() const;

    /// The configuration directory of the test server with an administration domain of
    /// this test; created on first use and removed with the workspace.
    const std::string& domain();
    /// A silent script installing base, web (both sub-components) and tools into root()
    /// (or the server root as typed when one is given), followed by extra lines of the
    /// [General] section.
    std::string writeSilentScript(const std::string& extraGeneral = "", const std::string& typedRoot = "");

private:
    testsupport::TempDir dir_;
    std::string rootPlace_;
    std::unique_ptr<setupfixture::FixturePackage> package_;
    std::unique_ptr<dirtest::ServerView> server_;
    std::unique_ptr<dirtest::TestSubtree> domain_;
};

/// setup (or another installation program) with the arguments, TMPDIR and HOME of the
/// workspace; its output goes to the files <name>.out and <name>.err of the workspace
/// (runs at the same time need names of their own).
class SetupProcess {
public:
    SetupProcess(const SetupWorkspace& workspace, const std::vector<std::string>& arguments);
    SetupProcess(const SetupWorkspace& workspace, const std::string& program, const std::vector<std::string>& arguments,
                 const std::string& name = "setup");
    ~SetupProcess();

    /// Waits until standard output holds the text (at most 20 s).
    bool waitForOutput(const std::string& text);
    /// Waits until standard error holds the text (at most 20 s).
    bool waitForError(const std::string& text);
    /// Sends the signal to setup (not to the programs it runs).
    void signal(int signalNumber);
    void interrupt();
    /// Waits until setup has ended, at most the seconds; false when it still runs.
    bool waitForExit(int seconds = 20);
    RunResult finish();

private:
    std::string outPath_;
    std::string errPath_;
    pid_t pid_ = -1;
};

RunResult runSetup(const SetupWorkspace& workspace, const std::vector<std::string>& arguments);
/// runSetup with standard output a pipe whose reader has gone before setup starts.
RunResult runSetupWithOutputClosed(const SetupWorkspace& workspace, const std::vector<std::string>& arguments);

/// The built setup program: argv[0] of every run.
const char* setupProgram();

/// Polls until done gives true, at most 20 s; done's last answer.
bool waitUntil(const std::function<bool()>& done);

/// Replaces the first occurrence of the text in the file; false when the file does not hold it.
bool replaceInFile(const std::string& path, const std::string& from, const std::string& to);

/// Waits until the file exists (at most 20 s).
bool waitForFile(const std::string& path);

/// Regular files below the directory with their inode and modification time, for
/// telling rewritten files from untouched ones.
std::vector<std::string> fileIdentities(const std::string& directory);

}  // namespace setupprogram
