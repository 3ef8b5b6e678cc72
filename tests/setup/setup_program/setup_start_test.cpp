// The command line's paths and flags, and the default answers of interactive and binaries-only runs.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "installcore/answer_keys.h"
#include "installer_test_support.h"

namespace {

/// parseOptions on the arguments (the program name first), started in the test's directory.
int parse(Installer& installer, std::vector<std::string> arguments) {
    // These pointers lead into this function's own copy of the arguments, which parseOptions may
    // therefore write to. They are valid only until parse returns.
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    // The closing null pointer is not counted in argc, just as main receives it: {"setup", "-i",
    // "pkg"} gives argc 3 and a null argv[3].
    argv.push_back(nullptr);
    return installer.parseOptions(static_cast<int>(arguments.size()), argv.data());
}

class SetupStartTest : public ::testing::Test, protected setuptest::InstallerTest {};

TEST_F(SetupStartTest, TheCommandLineFindsThePackageAndTheScriptRelativeToTheStartDirectory) {
    std::string start = dir.path();
    // Two cases use this file: "-i pkg" names its directory, and the last case gives its full
    // path, which must be split into start + "/pkg" and "custom.inf".
    setuptest::writeText(dir.file("pkg/custom.inf"), "[General]\n");
    const struct {
        std::vector<std::string> arguments;
        std::string sourceDir;
        std::string infFile;
        // A bare script name gets the start directory in front. One that already contains a slash,
        // such as "sub/answers.inf", is expected back unchanged.
        std::string script;
    } cases[] = {
        {{"./setup"}, start, "setup.inf", ""},
        {{"setup"}, start, "setup.inf", ""},
        {{"bin/setup"}, start + "/bin", "setup.inf", ""},
        {{"/opt/pkg/setup"}, "/opt/pkg", "setup.inf", ""},
        {{"setup", "-f", "answers.inf"}, start, "setup.inf", start + "/answers.inf"},
        {{"setup", "-f", "sub/answers.inf"}, start, "setup.inf", "sub/answers.inf"},
        {{"setup", "-i", "/pkg/"}, "/pkg", "setup.inf", ""},
        {{"setup", "-i", "pkg"}, start + "/pkg", "setup.inf", ""},
        {{"setup", "-i", dir.file("pkg/custom.inf")}, start + "/pkg", "custom.inf", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.back());
        // Each case parses into an installer of its own, so a directory or script found by one
        // case cannot pass for the result of the next.
        Installer run;
        run.startDir = start.c_str();
        // -1 is the result both parsing tests require of an accepted command line. Any other value
        // ends the test here, before the paths are compared.
        ASSERT_EQ(parse(run, c.arguments), -1);
        EXPECT_STREQ(run.sourceDir.data(), c.sourceDir.c_str());
        EXPECT_STREQ(run.infFileName.data(), c.infFile.c_str());
        // Without "-f" the path's data may be null. EXPECT_STREQ tells null from "", so null is
        // turned into the empty text the table uses.
        EXPECT_STREQ(run.scriptPath.data() ? run.scriptPath.data() : "", c.script.c_str());
    }
}

TEST_F(SetupStartTest, LaterOptionsOverrideEarlierOnesAndTheHiddenOptionsSetTheirFlags) {
    // The order counts: "-s" follows "-b", so the silent mode has to win while the root given with
    // "-b" stays.
    ASSERT_EQ(parse(installer, {"setup", "-b", "/srv/root", "-s", "-k", "-B", "-p"}), -1);
    EXPECT_EQ(installer.mode, INSTALLER_SILENT);
    EXPECT_STREQ(installer.serverRoot.data(), "/srv/root");
    EXPECT_EQ(installer.keepInstallCache, 1);
    EXPECT_EQ(installer.checkBuildNumbers, 0);
    EXPECT_EQ(installer.skipPhases, 1);
}

TEST_F(SetupStartTest, TheInstallTypeFollowsThePackagesMode) {
    // "2" is also the fallback, for a package without a MODE line and for the unknown word
    // "other". The mixed spelling of the known words shows that upper and lower case are both
    // accepted.
    const struct {
        const char* modeLine;
        const char* type;
    } cases[] = {{"", "2"}, {"MODE = ALLMODES\n", "2"}, {"MODE = express\n", "1"},
                 {"MODE = CUSTOM\n", "3"}, {"MODE = Typical\n", "2"}, {"MODE = other\n", "2"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.modeLine);
        // A second fixture object is made for each case, so its package is loaded into an
        // installer that has not loaded one before.
        setuptest::InstallerTest test;
        // Each mode line brings its own newline, so the empty one leaves no gap. It has to stand
        // before "[a]" to belong to the General section.
        setuptest::writeText(test.dir.file("package/setup.inf"),
                             std::string("[General]\nName = P\n") + c.modeLine + "Components = a\n[a]\nComponentInfoFile = a.inf\n");
        setuptest::writeText(test.dir.file("package/a.inf"), setuptest::leaf("a"));
        ASSERT_EQ(test.installer.loadPackage(test.dir.file("package").c_str(), "setup.inf"), 0);
        InstallInfo answers;
        test.installer.setInteractiveDefaults(&answers);
        EXPECT_STREQ(answers.getValue(INSTALL_TYPE), c.type);
    }
}

TEST_F(SetupStartTest, DefaultsComeFromThePackageAndTheUserDefaultsAndOfferThePasswordOnlyOnTheScreens) {
    setuptest::writeText(dir.file("package/setup.inf"),
                         "[General]\nName = P\nDefaultInstallDirectory = /opt/package-root\nRequireDomain = no\n"
                         "Components = a\n[a]\nComponentInfoFile = a.inf\n");
    setuptest::writeText(dir.file("package/a.inf"), setuptest::leaf("a"));
    ASSERT_EQ(installer.loadPackage(dir.file("package").c_str(), "setup.inf"), 0);

    InstallInfo interactive;
    installer.setInteractiveDefaults(&interactive);
    EXPECT_STREQ(interactive.getValue(SERVER_ROOT), "/opt/package-root");
    EXPECT_STREQ(interactive.getValue(TG_ADMIN_PWD), "tiroq");
    EXPECT_STREQ(interactive.getValue("SetupType"), "Setup");
    EXPECT_STREQ(interactive.getValue("RequireDomain"), "no");
    // The package's "no" must arrive in two places: as text among the answers and as 0 in the
    // installer's own flag.
    EXPECT_EQ(installer.domainRequired, 0);
    // The expected URL is built from the machine name in the same answers, so the check does not
    // depend on the host that runs it.
    std::string url = std::string("ldap://") + interactive.getValue(MACHINE_NAME) + ":389/o=VelmoraRoot";
    EXPECT_STREQ(interactive.getValue(CONFIG_LDAP_URL), url.c_str());

    // Only the mode changes here; the loaded package stays. The password answer must go from the
    // default to absent.
    installer.mode = INSTALLER_BINARIES_ONLY;
    InstallInfo binaries;
    installer.setInteractiveDefaults(&binaries);
    EXPECT_EQ(binaries.getValue(TG_ADMIN_PWD), nullptr);

    // The mode is still binaries-only, so this also shows that a password from the user defaults
    // is passed on where the built-in one is withheld. The user's root likewise replaces
    // /opt/package-root.
    installer.userDefaults.setValue(SERVER_ROOT, "/home/admin/root");
    installer.userDefaults.setValue(TG_ADMIN_PWD, "chosen");
    InstallInfo overridden;
    installer.setInteractiveDefaults(&overridden);
    EXPECT_STREQ(overridden.getValue(SERVER_ROOT), "/home/admin/root");
    EXPECT_STREQ(overridden.getValue(TG_ADMIN_PWD), "chosen");
}

}  // namespace
