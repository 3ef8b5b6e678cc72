// Server roots installed from the fixture package, whose components carry uninstall programs.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "fixture_package.h"
#include "setup_run.h"
#include "support/child_process.h"

namespace uninstalltest {

/// How the silent script names the server root: the symbolic links made first (name and
/// target, relative to the private directory) and the path typed there, relative to it.
/// The real root is made (empty) first. Without a typed path the script names the root.
struct RootSpelling {
    std::vector<std::pair<std::string, std::string>> links;
    std::string typed;
    /// Where the real root lies, relative to the private directory.
    std::string place = "root";
};

/// Below a private directory: the fixture package, with a pre-uninstall program
/// "bin/preun-<nick>.sh" and a post-uninstall program "bin/postun-<nick>.sh" added to
/// every leaf (recording programs labelled "preun-<nick>" and "postun-<nick>"), and the
/// server root "root" where a silent run of setup installed every component.
/// TMPDIR points at a directory of the test's own while the object lives.
class InstalledRoot {
public:
    /// A leaf that the silent script installs into a directory of its own (its "Destination");
    /// its programs lie there and are named by absolute paths. A relative directory lies
    /// below the server root.
    struct Destination {
        std::string nickname;
        std::string directory;
    };
    /// A leaf whose archive puts its post-install and uninstall programs in this directory
    /// below its target, in place of "bin"; its description names them there.
    struct Programs {
        std::string nickname;
        std::string directory;
    };

    explicit InstalledRoot(const RootSpelling& spelling = {}, const Destination& destination = {},
                           const Programs& programs = {});
    ~InstalledRoot();

    /// Empty, or why the root could not be installed.
    const std::string& error() const { return error_; }
    std::string root() const { return workspace_.root(); }
    /// A path below the private directory that holds the root.
    std::string beside(const std::string& relative) const { return workspace_.file(relative); }
    std::string file(const std::string& relative) const { return root() + "/" + relative; }
    const setupfixture::FixturePackage& package() const { return workspace_.package(); }
    /// The directory TMPDIR names during the test.
    std::string temporaryDirectory() const { return workspace_.temporary(); }
    /// The files and directories below the root, relative, sorted.
    std::vector<std::string> entries() const;

    /// Runs the uninstall program, placed in the root, with the arguments and input.
    testsupport::ChildResult uninstall(const std::vector<std::string>& arguments, const std::string& input = "") const;
    /// Starts the uninstall program in the root and leaves it running; runs at the same
    /// time are told apart by the names of their output files.
    std::unique_ptr<setupprogram::SetupProcess> startUninstall(const std::vector<std::string>& arguments,
                                                               const std::string& name = "setup") const;
    /// Starts setup again with the silent script that installed the root, and leaves it running.
    std::unique_ptr<setupprogram::SetupProcess> startSetup() const;
    /// The path of the uninstall program in the root.
    std::string program() const { return root() + "/uninstall"; }

private:
    void addUninstallPrograms();
    void install(const RootSpelling& spelling);

    setupprogram::SetupWorkspace workspace_;
    Destination destination_;
    Programs programs_;
    std::string script_;
    std::string error_;
    std::string savedTmpdir_;
    bool hadTmpdir_ = false;
};

/// Makes a file immutable, so that even root can neither write, replace nor unlink it,
/// until the object goes or clear() is called.
class ImmutableFile {
public:
    explicit ImmutableFile(std::string path);
    ~ImmutableFile() { clear(); }
    ImmutableFile(const ImmutableFile&) = delete;
    ImmutableFile& operator=(const ImmutableFile&) = delete;

    /// False when the file system keeps no such flag.
    bool isSet() const { return set_; }
    void clear();

private:
    std::string path_;
    bool set_ = false;
};

/// The named lines ("arg=...", "cwd=...") of a program's record.
std::vector<std::string> recordLines(const std::string& record, const std::string& prefix);

}  // namespace uninstalltest
