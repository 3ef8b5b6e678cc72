// Runs of the built web-preinstall program as a child, silent or on a pseudo-terminal.
#pragma once

#include <string>
#include <vector>

#include "pty_session.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

namespace preinstalltest {

/// A loopback port bound (not listening) until the object goes away.
class HeldPort {
public:
    HeldPort();
    ~HeldPort();
    HeldPort(const HeldPort&) = delete;
    HeldPort& operator=(const HeldPort&) = delete;
    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

/// A port that was free a moment ago.
int freePort();

/// The built web-preinstall program.
const char* preinstallProgram();

/// A work directory that the user nobody may use as well, holding the install
/// cache "cache.inf" and a server root "root".
class Workspace {
public:
    Workspace();
    const std::string& path() const { return dir_.path(); }
    std::string file(const std::string& relative) const { return dir_.file(relative); }
    std::string cachePath() const { return file("cache.inf"); }
    std::string serverRoot() const { return file("root"); }
    /// Writes the cache, owned by nobody: "ServerRoot = <serverRoot()>" and the given lines after it.
    void writeCache(const std::string& lines) const;
    /// Makes the file, with its directories, below the work directory.
    void writeFile(const std::string& relative, const std::string& text) const;

private:
    testsupport::TempDir dir_;
};

/// Who runs the program.
enum class RunAs { root, nobody };

/// Runs web-preinstall with the arguments in the directory and waits for it.
testsupport::ChildResult runPreinstall(const std::vector<std::string>& args, const std::string& directory,
                                       RunAs user = RunAs::root);

/// Runs web-preinstall on a pseudo-terminal of 80x24, typing the steps.
dialogtest::PtyResult runPreinstallOnTerminal(const std::vector<std::string>& args, const std::string& directory,
                                              const std::vector<dialogtest::PtyStep>& steps,
                                              RunAs user = RunAs::root);

}  // namespace preinstalltest
