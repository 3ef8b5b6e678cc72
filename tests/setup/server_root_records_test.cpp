/*
 * Checks what a run records about the components it installs. The fixture is an InstallerTest
 * pointed at a scratch server root: a test writes a package, loads it, selects components and
 * calls updateSetupInf, then reads the records below the root's setup directory afresh from disk.
 * Loading has to come before selecting, because the selection is a flag on the loaded components.
 * Two further tests look at the selection as listed in the answers and at where closeLog puts the
 * log.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "fixture_package.h"
#include "installer_test_support.h"

namespace {

using setuptest::leaf;

// InstallerTest is a base class, so its dir and installer are built before root, which takes its
// path from dir, and are destroyed after it.
class ServerRootRecordsTest : public ::testing::Test, protected setuptest::InstallerTest {
protected:
    ServerRootRecordsTest() { installer.serverRoot = root.c_str(); }

    InstallInfo installedRecord(const std::string& relative) {
        return InstallInfo((root + "/setup/" + relative).c_str());
    }

    // Joins the items with one space whatever separates them in the file, so the expected values
    // do not depend on how a list is written.
    std::string list(InstallInfo record, const char* name, const char* section = nullptr) {
        std::unique_ptr<InstallInfo> view(section ? record.section(section) : nullptr);
        // A section that is not found also falls back to the record itself, so a test naming a
        // section needs an expected value that differs from the record's own list.
        InstallInfo& from = view ? *view : record;
        std::string joined;
        for (int i = 0; i < from.listSize(name); ++i) {
            joined += (i ? " " : "") + std::string(from.listItem(name, i));
        }
        return joined;
    }

    std::string root = dir.file("root");
};

TEST_F(ServerRootRecordsTest, SetupInfAddsNewComponentsAfterTheEarlierOnes) {
    // alpha is installed first, while the package loaded next names beta first; the expected
    // "alpha beta" therefore shows that the installed order wins over the package's.
    setuptest::writePackage(root + "/setup", {{"alpha", leaf("alpha")}});
    chmod((root + "/setup/setup.inf").c_str(), 0640);
    ASSERT_EQ(loadPackage({{"beta", leaf("beta", "Vendor = Orvane\n")}, {"alpha", leaf("alpha")}}), 0);
    select({"beta"});
    installer.updateSetupInf();
    EXPECT_EQ(list(installedRecord("setup.inf"), "Components"), "alpha beta");
    EXPECT_STREQ(installedRecord("beta/beta.inf").getValue("Vendor"), "Orvane");
    // The answers name what this run selected, so alpha, installed earlier, is not among them.
    EXPECT_EQ(list(*installer.answers, "Components"), "beta");

    // select only sets flags, so beta is still selected here. Both names are already in setup.inf,
    // and neither may appear twice after the second update.
    select({"alpha"});
    installer.updateSetupInf();
    EXPECT_EQ(list(installedRecord("setup.inf"), "Components"), "alpha beta");
    struct stat kept {};
    ASSERT_EQ(stat((root + "/setup/setup.inf").c_str(), &kept), 0);
    EXPECT_EQ(kept.st_mode & 0777, 0640u) << "a record keeps its mode when rewritten";
}

TEST_F(ServerRootRecordsTest, TheInstalledPackageReadsBackWhereverThePackageKeptItsDescriptions) {
    setupfixture::FixturePackage fixture(dir.path(), {true});
    ASSERT_EQ(fixture.error(), "");
    ASSERT_EQ(installer.loadPackage(fixture.path().c_str(), "setup.inf"), 0);
    installer.package()->selectAll();
    installer.updateSetupInf();

    InstallInfo setupInf = installedRecord("setup.inf");
    std::unique_ptr<InstallInfo> web(setupInf.section("web"));
    ASSERT_TRUE(web);
    EXPECT_STREQ(web->getValue("ComponentInfoFile"), "web/web.inf");
    InstallInfo webRecord = installedRecord("web/web.inf");
    EXPECT_EQ(list(webRecord, "Components"), "webcore webdocs");
    std::unique_ptr<InstallInfo> documents(webRecord.section("webdocs"));
    ASSERT_TRUE(documents);
    EXPECT_STREQ(documents->getValue("KeepFiles"), "web/docs/keep.html");

    // A second Installer that has not loaded the package, so its list can come only from the
    // records below root.
    Installer later;
    ASSERT_EQ(later.loadInstalled(root.c_str()), 0);
    std::string installed;
    for (int i = 0; i < later.installedFlatList->count(); ++i) {
        installed += std::string(i ? " " : "") + later.installedFlatList->at(i)->get("NickName");
    }
    // web is absent because the list holds leaves; its two children stand in its place.
    EXPECT_EQ(installed, "base webcore webdocs tools");
}

TEST_F(ServerRootRecordsTest, APatchIsRecordedWithItsTarget) {
    auto suite = [](const std::string& subcomponents) {
        return "[General]\nName = Suite\nNickName = suite\nVersion = 4.2\nComponents = " + subcomponents +
               "\n[core]\nNickName = core\nVersion = 4.2\n";
    };
    // With a PatchID the entry is the nickname, a slash and the ID, so fix1 with 42 gives fix1/42;
    // without one it is the nickname alone.
    const struct {
        const char* patchKeys;
        const char* entry;
    } cases[] = {{"PatchID = 42\n", "fix1/42"}, {"", "fix1"}};
    for (const auto& c : cases) {
        // Each case has its own InstallerTest and so its own directory; in a shared root the
        // second case would start from a core already patched to 4.3.
        setuptest::InstallerTest run;
        std::string serverRoot = run.dir.file("root");
        setuptest::writePackage(serverRoot + "/setup", {{"suite", suite("core")}});
        setuptest::writeText(serverRoot + "/.kelvora", "");
        ASSERT_EQ(run.installer.checkServerRoot(serverRoot.c_str()).data(), nullptr);
        ASSERT_EQ(run.loadPackage({{"suite", suite("core, fix1") + "[fix1]\nNickName = fix1\nType = Patch\n"
                                                                    "ApplyTo = core/4.2\nVersion = 4.3\n" +
                                                                    c.patchKeys}}),
                  0);
        run.installer.package()->selectAll();
        run.installer.updateSetupInf();
        InstallInfo record((serverRoot + "/setup/suite/suite.inf").c_str());
        std::unique_ptr<InstallInfo> core(record.section("core"));
        ASSERT_TRUE(core);
        EXPECT_STREQ(core->getValue("Patches"), c.entry);
        // The target's recorded version rises from 4.2 to the patch's own 4.3.
        EXPECT_STREQ(core->getValue("Version"), "4.3");
        InstallInfo patches((serverRoot + "/setup/suite/suite-patch.inf").c_str());
        EXPECT_STREQ(patches.getValue("Components"), "fix1");
        // The temporary unique_ptr lives until the end of the full expression, so the section
        // still exists while its value is compared.
        EXPECT_STREQ(std::unique_ptr<InstallInfo>(patches.section("fix1"))->getValue("ApplyTo"), "core/4.2");
    }
}

TEST_F(ServerRootRecordsTest, AnUpdateGetsItsRecordButStaysOutOfSetupInf) {
    // plain is the ordinary component for comparison: its name in setup.inf shows that the list
    // was written and that upd was left out of it.
    ASSERT_EQ(loadPackage({{"upd", leaf("upd", "Type = Update\n")}, {"plain", leaf("plain")}}), 0);
    installer.package()->selectAll();
    installer.updateSetupInf();
    EXPECT_EQ(list(installedRecord("setup.inf"), "Components"), "plain");
    EXPECT_STREQ(installedRecord("upd/upd.inf").getValue("Type"), "Update");
}

TEST_F(ServerRootRecordsTest, TheIntegratedVariantListsTheSelection) {
    setupfixture::FixturePackage fixture(dir.path());
    ASSERT_EQ(fixture.error(), "");
    ASSERT_EQ(installer.loadPackage(fixture.path().c_str(), "setup.inf"), 0);
    // web is a parent, so component() does not find it among the leaves of the flat list and gets
    // it from the package tree instead.
    select({"base", "web", "webcore", "tools"});
    installer.listSelectedComponents(installer.package(), 0);
    EXPECT_EQ(list(*installer.answers, "Components"), "base web tools");
    // The children are listed in a section named after their parent; webdocs was not selected and
    // so is missing.
    EXPECT_EQ(list(*installer.answers, "Components", "web"), "webcore");
}

// The run's log moves into the server root at the end, unless the root has become another
// user's link since it was judged: nothing of root's is written where that user leads it.
TEST_F(ServerRootRecordsTest, TheLogMovesIntoTheServerRootOnlyWhereNoOtherUserLeadsIt) {
    const struct {
        const char* name;
        bool theirs;  ///< the root is a link of nobody's to a directory of nobody's
    } roots[] = {{"a root of root's", false}, {"a link of another user's", true}};
    for (const auto& kind : roots) {
        SCOPED_TRACE(kind.name);
        testsupport::TempDir place;
        std::string serverRoot = place.file("root");
        std::string target = kind.theirs ? place.file("theirs") : serverRoot;
        std::string setupDirectory = target + "/setup";
        for (const std::string& directory : {target, setupDirectory}) {
            ASSERT_EQ(mkdir(directory.c_str(), 0755), 0);
            // Giving a directory to another user takes root's rights, so this test has to run as
            // root.
            ASSERT_EQ(chown(directory.c_str(), kind.theirs ? 65534 : 0, kind.theirs ? 65534 : 0), 0);
        }
        if (kind.theirs) {
            ASSERT_EQ(symlink(target.c_str(), serverRoot.c_str()), 0);
            // lchown changes the owner of the link itself; chown would follow it to the target.
            ASSERT_EQ(lchown(serverRoot.c_str(), 65534, 65534), 0);
        }
        std::string runLog = place.file("run.log");
        ASSERT_TRUE(testsupport::writeFile(runLog, "the run\n"));
        installer.serverRoot = serverRoot.c_str();
        installer.logPath = runLog.c_str();

        installer.closeLog();

        EXPECT_EQ(std::filesystem::exists(setupDirectory + "/setup.log"), !kind.theirs);
        EXPECT_EQ(std::filesystem::exists(runLog), kind.theirs);
        // When the log is not moved, logPath stays on the old file, so in both cases it names the
        // log that exists.
        EXPECT_EQ(std::string(installer.logPath.data()), kind.theirs ? runLog : serverRoot + "/setup/setup.log");
    }
}

}  // namespace
