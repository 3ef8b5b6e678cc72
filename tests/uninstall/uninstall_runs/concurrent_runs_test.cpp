// Runs of uninstall and setup on one server root at the same time: one waits for the other,
// and what it does afterwards rests on the records as they stand then.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>

#include "installed_root.h"
#include "support/file_text.h"

namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;
using uninstalltest::InstalledRoot;
namespace fs = std::filesystem;

/// Makes the pre-uninstall program of tools stop on each of its runs until the test lets
/// it go: run n creates control/preun-tools-entered-n, then waits for preun-tools-go-n.
/// The program lies outside the root, so that it is still there after a removal.
class ToolsProgramGate {
public:
    explicit ToolsProgramGate(const InstalledRoot& installed) : control_(installed.package().controlDirectory()) {
        std::string program = installed.beside("gate/preun-tools.sh");
        fs::create_directories(installed.beside("gate"));
        fs::copy_file(installed.file("bin/preun-tools.sh"), program);
        setupprogram::replaceInFile(installed.file("setup/tools/tools.inf"), "PreUnInstall=   bin/preun-tools.sh\n",
                                    "PreUnInstall=   " + program + "\n");
        installed.package().runOnCache("preun-tools",
                                       "control='" + control_ + "'\n"
                                       "n=1\n"
                                       "while [ -e \"$control/preun-tools-entered-$n\" ]; do n=$((n + 1)); done\n"
                                       ": > \"$control/preun-tools-entered-$n\"\n"
                                       "while [ ! -e \"$control/preun-tools-go-$n\" ]; do sleep 0.05; done\n");
    }
    bool entered(int run) const { return setupprogram::waitForFile(path("entered", run)); }
    void release(int run) const { testsupport::writeFile(path("go", run), ""); }

private:
    std::string path(const char* what, int run) const {
        return control_ + "/preun-tools-" + what + "-" + std::to_string(run);
    }
    std::string control_;
};

/// The root goes with the last component when nothing is kept in it.
bool keepNothing(const InstalledRoot& installed) {
    return setupprogram::replaceInFile(installed.file("setup/web/web.inf"), "KeepFiles=   web/docs/keep.html\n", "");
}

long timesRun(const InstalledRoot& installed, const std::string& label) {
    std::vector<std::string> calls = installed.package().calls();
    return std::count(calls.begin(), calls.end(), label);
}

/// A root with a first uninstall that the gate holds in tools' pre-uninstall program and a
/// second one, which waits for the lock the first holds.
struct TwoUninstalls {
    /// Starts both; keepsFiles: whether the root keeps a file, or goes with its last component.
    testing::AssertionResult start(bool keepsFiles) {
        if (!installed.error().empty()) {
            return testing::AssertionFailure() << installed.error();
        }
        if (!keepsFiles && !keepNothing(installed)) {
            return testing::AssertionFailure() << "web.inf keeps a file still";
        }
        gate.emplace(installed);
        first = installed.startUninstall({"-s", "-force"}, "first");
        if (!gate->entered(1)) {
            return testing::AssertionFailure() << "the first uninstall never reached tools' program";
        }
        second = installed.startUninstall({"-s", "-force"}, "second");
        if (!second->waitForError("Another installation is changing " + installed.root())) {
            return testing::AssertionFailure() << "the second uninstall did not wait";
        }
        return testing::AssertionSuccess();
    }

    InstalledRoot installed;
    std::optional<ToolsProgramGate> gate;
    std::unique_ptr<setupprogram::SetupProcess> first;
    std::unique_ptr<setupprogram::SetupProcess> second;
};

const struct {
    const char* name;
    bool keepsFiles;
} kRoots[] = {{"a root that keeps a file", true}, {"a root that goes with its last component", false}};

// The second uninstall waited while the first emptied the setup directory and unlinked
// the lock file; the components it read are gone, so none of its programs runs again.
TEST(ConcurrentRuns, AnUninstallThatWaitedRunsNothingForComponentsAnotherRemoved) {
    for (const auto& root : kRoots) {
        SCOPED_TRACE(root.name);
        TwoUninstalls runs;
        ASSERT_TRUE(runs.start(root.keepsFiles));
        runs.gate->release(1);
        setupprogram::RunResult firstRun = runs.first->finish();
        runs.gate->release(2);  // only a run that removed the components again gets here
        setupprogram::RunResult secondRun = runs.second->finish();

        EXPECT_EQ(firstRun.exitCode, 0) << firstRun.out;
        EXPECT_EQ(secondRun.exitCode, 0) << secondRun.out;
        for (const char* label : {"preun-tools", "postun-tools", "preun-webcore", "preun-base", "postun-base"}) {
            EXPECT_EQ(timesRun(runs.installed, label), 1) << label;
        }
        EXPECT_THAT(secondRun.out, Not(HasSubstr("Uninstalling")));
        if (root.keepsFiles) {
            EXPECT_THAT(runs.installed.entries(), ElementsAre(".kelvora", "web", "web/docs", "web/docs/keep.html"));
        } else {
            EXPECT_FALSE(fs::exists(runs.installed.root())) << testing::PrintToString(runs.installed.entries());
        }
    }
}

// A setup that ran after the first uninstall emptied the root installs afresh, and the
// uninstall that waited all along leaves that installation alone.
TEST(ConcurrentRuns, AnUninstallThatWaitedLeavesAnInstallationMadeMeanwhile) {
    for (const auto& root : kRoots) {
        SCOPED_TRACE(root.name);
        TwoUninstalls runs;
        ASSERT_TRUE(runs.start(root.keepsFiles));
        runs.gate->release(1);
        EXPECT_EQ(runs.first->finish().exitCode, 0);
        setupprogram::RunResult setup = runs.installed.startSetup()->finish();
        runs.gate->release(2);
        setupprogram::RunResult secondRun = runs.second->finish();

        EXPECT_EQ(setup.exitCode, 0) << setup.out;
        EXPECT_THAT(setup.out, HasSubstr("Installation is complete."));
        EXPECT_EQ(secondRun.exitCode, 0) << secondRun.out;
        EXPECT_EQ(timesRun(runs.installed, "preun-tools"), 1);
        EXPECT_TRUE(fs::exists(runs.installed.file("tools/tool.txt")));
        EXPECT_TRUE(fs::exists(runs.installed.file("web/bin/webcore.txt")));
        EXPECT_THAT(testsupport::readFile(runs.installed.file("setup/setup.inf")),
                    HasSubstr("\nComponents=   base,web,tools\n"));
    }
}

}  // namespace
