/*
 * Runs a shell command with the working directory changed for as long as the command takes.
 * runInDirectory makes the change through a DirectoryVisit, whose destructor changes back, and
 * setupExecProgram adds log lines in front of it. The working directory belongs to the whole
 * process, so other threads see the change while the command runs.
 */
#include "foundation/run_in_directory.h"

#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

#include "foundation/file_checks.h"
#include "foundation/file_handles.h"
#include "foundation/install_log.h"

namespace {

// The same value that system gives when it cannot start a child, so callers cannot tell the two
// apart.
constexpr int RUN_FAILED = -1;

/// Enters a directory and goes back to the previous one when it goes away.
class DirectoryVisit {
public:
    // The old directory is opened before the change, and without it no change is made, as there
    // would be no way back.
    explicit DirectoryVisit(const char* directory)
        : previous_(open(".", O_PATH | O_DIRECTORY | O_CLOEXEC)),
          entered_(previous_.valid() && chdir(directory) == 0) {}
    // Going back by descriptor works even when the old directory was renamed meanwhile.
    ~DirectoryVisit() {
        if (entered_) {
            int restored = fchdir(previous_.get());
            (void)restored;  // nothing sensible is left to do when even this fails
        }
    }
    // A copy's destructor would change the directory a second time.
    DirectoryVisit(const DirectoryVisit&) = delete;
    DirectoryVisit& operator=(const DirectoryVisit&) = delete;

    bool entered() const { return entered_; }

private:
    // Must stay declared before entered_: members are initialised in this order, and entered_ uses
    // previous_.
    UniqueFd previous_;
    bool entered_;
};

}  // namespace

int runInDirectory(const char* command, const char* directory) {
    // system(NULL) runs nothing and only tells whether a shell exists, so NULL is answered here.
    if (!command) {
        return RUN_FAILED;
    }
    if (!directory) {
        return system(command);
    }
    DirectoryVisit visit(directory);
    // The command has ended and its status is taken before visit is destroyed and the directory
    // restored.
    return visit.entered() ? system(command) : RUN_FAILED;
}

int setupExecProgram(const char* command, const char* directory) {
    if (!command) {
        setupLog("info", "setup", "setupExecProgram called with no program");
        return 0;
    }
    // This only logs. The whole text is tested as one path, so a command with arguments can be
    // logged here and is still run below.
    if (!isNonDirectory(command)) {
        setupLog("info", "setup", "setupExecProgram called with invalid program %s", command);
    }
    return runInDirectory(command, directory);
}
