// Silent runs of setup whose web server core has the built web-preinstall as its
// pre-install program: the WebServer answers of the script decide the component's fate.
#include <filesystem>

#include <pwd.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "preinstall_runs.h"
#include "setup_run.h"
#include "support/file_text.h"

namespace {

namespace fs = std::filesystem;
using setupprogram::RunResult;
using setupprogram::SetupWorkspace;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

struct Ports {
    int admin = 0;
    int http = 0;
};

/// Two ports that were free a moment ago, told apart by holding both at once.
Ports twoFreePorts() {
    preinstalltest::HeldPort admin;
    preinstalltest::HeldPort http;
    return {admin.port(), http.port()};
}

/// A workspace whose webcore pre-install program ("pre-webcore.sh" in the web source
/// directory) is web-preinstall, and the silent script with a WebServer section.
struct WebWorkspace {
    explicit WebWorkspace(const Ports& ports) {
        std::string program = workspace.package().path() + "/web/pre-webcore.sh";
        fs::copy_file(preinstalltest::preinstallProgram(), program, fs::copy_options::overwrite_existing);
        script = workspace.writeSilentScript();
        testsupport::writeFile(script, testsupport::readFile(script) + "[WebServer]\nAdminSysUser = " +
                                           getpwuid(geteuid())->pw_name +
                                           "\nAdminName = admin\nAdminPassword = secret\nAdminPort = " +
                                           std::to_string(ports.admin) + "\nHttpPort = " +
                                           std::to_string(ports.http) + "\n");
    }

    RunResult runSetup() {
        return setupprogram::runSetup(workspace, {"-s", "-f", script, "-i", workspace.package().path()});
    }

    std::string log() const { return testsupport::readFile(workspace.root() + "/setup/setup.log"); }

    SetupWorkspace workspace;
    std::string script;
};

TEST(SetupWebPreinstall, ValidWebServerAnswersPassTheCheckAndTheWebServerIsInstalled) {
    WebWorkspace web(twoFreePorts());
    RunResult result = web.runSetup();

    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_THAT(result.out, HasSubstr("\nInstallation is complete.\n"));
    // web-preinstall records nothing; every other program still runs, webcore's post-install included.
    const setupfixture::FixturePackage& package = web.workspace.package();
    EXPECT_THAT(package.calls(), ElementsAre("pre-base", "pre-webdocs", "pre-tools", "post-base", "post-webcore",
                                             "post-webdocs", "post-tools"));
    EXPECT_THAT(package.record("post-webcore"), HasSubstr("\n[WebServer]\n"));
    EXPECT_TRUE(fs::exists(web.workspace.root() + "/web/conf/web.conf"));
    std::string log = web.log();
    EXPECT_THAT(log, Not(HasSubstr("[WebServer]")));
    EXPECT_THAT(log, Not(HasSubstr("Failure installing")));
}

TEST(SetupWebPreinstall, EqualPortsFailTheWebServerCoreWithWebPreinstallsLogLine) {
    int port = twoFreePorts().http;
    WebWorkspace web({port, port});
    RunResult result = web.runSetup();

    // The rest is installed, but not the whole selection: the run did not complete.
    EXPECT_EQ(result.exitCode, 1) << result.err;
    EXPECT_THAT(result.out, Not(HasSubstr("Installation is complete.")));
    std::string log = web.log();
    EXPECT_THAT(log, HasSubstr("- [WebServer] Fatal ERROR: Unable to bind to port " + std::to_string(port) +
                               ".\n       Please choose another port.\n"));
    EXPECT_THAT(log, HasSubstr("Failure installing Fixture Web Core\n."));
    // The failed core is neither extracted nor post-installed; the rest goes on.
    const setupfixture::FixturePackage& package = web.workspace.package();
    EXPECT_THAT(package.calls(), Not(testing::Contains("post-webcore")));
    EXPECT_THAT(package.calls(), testing::Contains("post-webdocs"));
    EXPECT_FALSE(fs::exists(web.workspace.root() + "/web/conf/web.conf"));
}

}  // namespace
