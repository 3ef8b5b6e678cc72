// The next callbacks of setup's screens: their results, the answers they store and the steps they chain.
#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

#include "installcore/answer_keys.h"
#include "installcore/directory_screens.h"
#include "installcore/selection_screen.h"
#include "installcore/wizard.h"
#include "installer_test_support.h"
#include "setup/setup_screens.h"

namespace {

using setuptest::leaf;

class SetupScreensTest : public ::testing::Test, protected setuptest::InstallerTest {
protected:
    void SetUp() override {
        installer.domainRequired = 0;
        wizard.setInstallInfo(installer.answers);
        wizard.setUserData(&installer);
    }

    /// The screen's next callback on the answer (given as its default, as if Enter was pressed).
    int next(Dialog& screen, const char* answer) {
        screen.setAsNext(&wizard);
        screen.setDefault(answer);
        return screen.callNext();
    }

    Wizard wizard;
};

TEST_F(SetupScreensTest, WelcomeAndLicenceGoOnOnlyForYesAndChainByTheKindOfComponents) {
    ASSERT_EQ(loadPackage({{"a", leaf("a")}, {"qcon", leaf("qcon", "IsQCON = True\n")}}), 0);
    EXPECT_EQ(next(welcome, "no"), 5);
    EXPECT_EQ(next(welcome, "Yes"), 2);
    EXPECT_EQ(wizard.step(0), &askLicense);
    EXPECT_EQ(next(askLicense, "No"), 5);
    EXPECT_EQ(next(askLicense, "yes"), 2);
    EXPECT_EQ(wizard.step(0), &askClientOrServer);
    EXPECT_STREQ(installer.answers->getValue(INSTALL_WHICH), "1");
}

TEST_F(SetupScreensTest, APackageOfConsoleComponentsOnlyGoesToTheConsoleRoot) {
    ASSERT_EQ(loadPackage({{"qcon", leaf("qcon", "IsQCON = True\n")}}), 0);
    EXPECT_EQ(next(askLicense, "y"), 2);
    EXPECT_EQ(wizard.step(0), &askClientRoot);
    EXPECT_STREQ(installer.answers->getValue(INSTALL_WHICH), "2");
}

TEST_F(SetupScreensTest, InstallTypeAcceptsOnlyTheThreeTypesAndExpressSelectsTheDefaults) {
    ASSERT_EQ(loadPackage({{"a", leaf("a", "Checked = True\nVisible = True\n")}, {"b", leaf("b", "Checked = False\n")}}),
              0);
    EXPECT_EQ(next(askInstallType, "7"), 0);
    EXPECT_STREQ(askInstallType.input(), "2");
    EXPECT_EQ(next(askInstallType, "1"), 2);
    EXPECT_EQ(wizard.step(0), &askServerRoot);
    EXPECT_EQ(installer.installType, 1);
    EXPECT_EQ(wizard.installType(), 1);
    EXPECT_STREQ(installer.answers->getValue(INSTALL_TYPE), "1");
    EXPECT_EQ(component("a")->selected, 1);
    EXPECT_EQ(component("b")->selected, 0);
}

TEST_F(SetupScreensTest, ServerRootDropsTrailingSlashesAndIsNotCheckedAgainWhenUnchanged) {
    ASSERT_EQ(loadPackage({{"a", leaf("a")}}), 0);
    installer.answers->setValue(INSTALL_WHICH, "1");
    std::string root = dir.file("root");
    EXPECT_EQ(next(askServerRoot, (root + "///").c_str()), 2);
    EXPECT_STREQ(installer.answers->getValue(SERVER_ROOT), root.c_str());
    ASSERT_TRUE(std::filesystem::is_directory(root));
    long list = 0;
    ASSERT_NE(wizard.step(0), nullptr);
    EXPECT_EQ(wizard.step(0)->propertyLong("Components", &list), 0);
    EXPECT_EQ(list, reinterpret_cast<long>(installer.package()->children()));

    // The same root again goes on without a check, which would make the directory again.
    std::filesystem::remove(root);
    EXPECT_EQ(askServerRoot.callNext(), 2);
    EXPECT_FALSE(std::filesystem::exists(root));
}

// Names compare as the file system's do: another case is another root, another spelling
// of the same root is the same.
TEST_F(SetupScreensTest, AServerRootInAnotherCaseIsCheckedAndTheSameRootSpelledOtherwiseIsNot) {
    ASSERT_EQ(loadPackage({{"a", leaf("a")}}), 0);
    installer.answers->setValue(INSTALL_WHICH, "1");
    EXPECT_EQ(next(askServerRoot, dir.file("root").c_str()), 2);
    std::string upper = dir.file("ROOT");
    EXPECT_EQ(next(askServerRoot, upper.c_str()), 2);
    EXPECT_STREQ(installer.answers->getValue(SERVER_ROOT), upper.c_str());
    EXPECT_TRUE(std::filesystem::is_directory(upper));

    std::filesystem::remove(upper);
    std::filesystem::create_directories(dir.file("sub"));
    EXPECT_EQ(next(askServerRoot, dir.file("sub/../ROOT").c_str()), 2);
    EXPECT_FALSE(std::filesystem::exists(upper));
}

TEST_F(SetupScreensTest, AnExpressSelectionSetsTheHostAndGoesToTheServerUser) {
    ASSERT_EQ(loadPackage({{"a", leaf("a", "Visible = True\n")}}), 0);
    wizard.setInstallType(1);
    std::unique_ptr<Dialog> selection(
        newSelectionScreen(installer.package()->children(), "Pick", askSelectionNext, "%s", nullptr));
    EXPECT_EQ(next(*selection, "All"), 2);
    EXPECT_EQ(component("a")->selected, 1);
    EXPECT_EQ(wizard.step(0), &askKVUser);
    EXPECT_NE(installer.answers->getValue(MACHINE_NAME), nullptr);
}

TEST_F(SetupScreensTest, ASkippedServerUserIsTakenUncheckedAndNoDirectoryMeansFinish) {
    ASSERT_EQ(loadPackage({{"a", leaf("a")}}), 0);
    installer.package()->set("skipKVUserDialog", "TRUE");
    installer.answers->setValue(KV_GROUP, "staff");
    installer.answers->setValue(CONFIG_LDAP_URL, "ldap://host:389/o=VelmoraRoot");
    installer.answers->setValue(TG_ADMIN_PWD, "secret");
    askKVUser.setAsNext(&wizard);
    askKVUserSetup(&askKVUser);
    ASSERT_EQ(askKVUser.skip(), 1);
    EXPECT_EQ(next(askKVUser, "no-such-user-here"), 3);
    EXPECT_STREQ(installer.answers->getValue(KV_USER_ID), "no-such-user-here");
    EXPECT_STREQ(installer.answers->getValue(KV_GROUP), "staff");
    EXPECT_EQ(installer.answers->getValue(CONFIG_LDAP_URL), nullptr);
    EXPECT_EQ(installer.answers->getValue(TG_ADMIN_PWD), nullptr);
}

// Only a configuration-directory URL recorded in the server root leaves just the
// administrator to ask; a domain or an administrator alone asks for the directory.
TEST(SetupScreensDirectory, OnlyARecordedUrlSkipsTheDirectoryQuestions) {
    const struct {
        const char* recorded;
        Dialog* next;
    } cases[] = {
        {"ConfigURL ldap://recorded:389/o=VelmoraRoot\nadmnm admin\nAdminDomain: example\n", &askLdapUser},
        {"AdminDomain: example\n", &askLdapInfo},
        {"admnm admin\n", &askLdapInfo},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.recorded);
        setuptest::InstallerTest run;
        Wizard wizard;
        wizard.setInstallInfo(run.installer.answers);
        wizard.setUserData(&run.installer);
        ASSERT_EQ(run.loadPackage({{"admin", leaf("admin", "UseLDAP = True\n")}}), 0);
        std::string root = run.dir.file("root");
        setuptest::writePackage(root + "/setup", {{"admin", leaf("admin", "UseLDAP = True\n")}});
        setuptest::writeText(root + "/.kelvora", "");
        setuptest::writeText(root + "/shared/config/ldap.conf", c.recorded);
        ASSERT_EQ(run.installer.checkServerRoot(root.c_str()).data(), nullptr);
        run.select({"admin"});
        run.installer.package()->set("skipKVUserDialog", "true");
        run.installer.answers->setValue(KV_GROUP, "nogroup");
        askKVUser.setAsNext(&wizard);
        askKVUserSetup(&askKVUser);
        askKVUser.setDefault("nobody");
        EXPECT_EQ(askKVUser.callNext(), 2);
        EXPECT_EQ(wizard.step(0), c.next);
    }
}

}  // namespace
