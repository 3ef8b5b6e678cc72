/*
 * Runs the install phases over the fixture package, against a live test directory server, and
 * checks what they leave behind: the programs called, the files and records in the server root,
 * the product entries and the temporary files. startRun prepares an Installer with answers, a
 * loaded package and everything selected; a test then calls preInstall, unzipComponents and
 * postInstall in that order, or stops partway. The fixture package notes each program call and can
 * make a chosen program fail. Cases in which the installer ends the process run in a child, so
 * they are judged by exit code, output and files.
 */
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "config_tree_support.h"
#include "directory_server.h"
#include "fixture_package.h"
#include "installcore/file_log.h"
#include "installcore/message_fill.h"
#include "foundation/install_log.h"
#include "installer_test_support.h"
#include "support/child_process.h"

namespace {

namespace fs = std::filesystem;
using dirtest::facts;
using Values = std::vector<std::string>;

/// The fixture package, a server root registered in a domain of the test server with
/// the product entries of its two directory-using components, and a silent Installer
/// whose temporary files go to a directory of the test's.
class InstallPhasesTest : public ::testing::Test {
protected:
    // TMPDIR is set before startRun, whose createRunFiles call then puts the run's files where
    // leftInTemporary looks.
    InstallPhasesTest() {
        fs::create_directories(temporary);
        setenv("TMPDIR", temporary.c_str(), 1);
        EXPECT_EQ(fixture.error(), "");
        // The entries go in from the top down, host, group, then products, because an LDAP server
        // refuses an entry whose parent does not exist.
        EXPECT_EQ(server.add(host, {{"objectClass", "vrHost"}, {"cn", "host.example"}}), 0);
        EXPECT_EQ(server.add(group, {{"objectClass", "vrAdminGroup"}, {"cn", "Server Group"}, {"vrConfigRoot", root}}),
                  0);
        for (const char* product : {"Fixture Base", "Fixture Web Core"}) {
            // The old vendor and schema version are there to be changed: a later check can tell a
            // replaced or removed value from one that was never written.
            EXPECT_EQ(server.add(productDn(product), {{"objectClass", "vrApplication"}, {"cn", product},
                                                      {"vrVendor", "Old Vendor"}, {"vrLdapSchemaVersion", "1"}}),
                      0);
        }
        startRun(INSTALLER_SILENT);
    }

    // Replaces the whole run, so a test can call it again for another mode or a fresh case. The
    // directory entries, the fixture package and the server root are not reset. It returns void
    // because the ASSERT macros need that.
    void startRun(int mode) {
        run = std::make_unique<setuptest::InstallerTest>();
        Installer& installer = run->installer;
        installer.mode = mode;
        InstallInfo* answers = installer.answers;
        answers->setValue("ServerRoot", root.c_str());
        answers->setValue("FullMachineName", "host.example");
        answers->setValue("ConfigDirectoryLdapURL", (facts().url + "/" + facts().configSuffix).c_str());
        answers->setValue("ConfigDirectoryAdminID", facts().rootDn.c_str());
        answers->setValue("ConfigDirectoryAdminPwd", facts().rootPassword.c_str());
        answers->setValue("AdminDomain", domain.name().c_str());
        // No program should see this answer; the first test checks that preInstall has taken it
        // out.
        answers->setValue("SetupType", "Setup");
        ASSERT_EQ(installer.createRunFiles(), 0);
        installer.openLog();
        ASSERT_EQ(installer.loadPackage(fixture.path().c_str(), "setup.inf"), 0);
        ASSERT_EQ(installer.checkServerRoot(root.c_str()).data(), nullptr);
        installer.package()->selectAll();
    }

    Installer& installer() { return run->installer; }

    /// The leaves that the server root's records name, as uninstall reads them.
    std::string installedLeaves() {
        // A fresh Installer knows nothing of the run, so the names come from the records on disk.
        Installer later;
        if (later.loadInstalled(root.c_str()) != 0) {
            // Keeps a root without readable records apart from one whose records list no leaves,
            // which gives an empty string.
            return "(no records)";
        }
        std::string leaves;
        for (int i = 0; i < later.installedFlatList->count(); ++i) {
            leaves += std::string(i ? " " : "") + later.installedFlatList->at(i)->get("NickName");
        }
        return leaves;
    }
    Product* component(const char* nickname) { return run->component(nickname); }
    std::string productDn(const std::string& cn) { return "cn=" + cn + "," + group; }
    std::vector<std::string> leftInTemporary() {
        std::vector<std::string> names;
        // The search is recursive because the answers cache lies in a directory of its own below
        // temporary; directories left behind count too.
        for (const auto& entry : fs::recursive_directory_iterator(temporary)) {
            names.push_back(entry.path().string());
        }
        return names;
    }

    // The order of these members matters, since each initializer uses earlier ones: the paths and
    // the package need dir, domain needs server, host needs domain and group needs host. run comes
    // last and so is destroyed first, while the directories and the server view still exist.
    testsupport::TempDir dir;
    std::string temporary = dir.file("tmp");
    // The space in the name goes into each path built from root, including the working directory
    // of the post-install programs.
    std::string root = dir.file("server root");
    setupfixture::FixturePackage fixture{dir.path()};
    dirtest::ServerView server;
    dirtest::TestSubtree domain{server, facts().configSuffix, "Phases", {{"objectClass", "vrAdminDomain"}}};
    std::string host = "cn=host.example," + domain.dn();
    std::string group = "cn=Server Group," + host;
    std::unique_ptr<setuptest::InstallerTest> run;
};

/// member -> CRC-32 as `unzip -v` lists the archive's files.
std::map<std::string, unsigned long> listedCrcs(const std::string& archive) {
    // Keeps the lines that have the eight columns of a member. The totals line has too few fields,
    // the heading has CRC-32 in the seventh, which is six characters long, and the ruled line has
    // eight dashes there, which are not hex digits. Names ending in a slash are directories and
    // are skipped.
    std::map<std::string, unsigned long> crcs;
    std::istringstream lines(testsupport::runCommand({"unzip", "-v", archive}).out);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string length, method, size, ratio, date, time, crc, name;
        if (fields >> length >> method >> size >> ratio >> date >> time >> crc >> name && crc.size() == 8 &&
            crc.find_first_not_of("0123456789abcdef") == std::string::npos && name.back() != '/') {
            crcs[name] = std::stoul(crc, nullptr, 16);
        }
    }
    return crcs;
}

TEST_F(InstallPhasesTest, ThePhasesInstallRecordAndHandOnTheAnswers) {
    // Makes the pre-install program of webcore add a section to the answers cache, which
    // preInstall has to read back into the answers.
    fixture.appendToCache("pre-webcore", "[WebServer]\nServerPort = 8080\n");
    ASSERT_EQ(installer().preInstall(), 0);
    EXPECT_STREQ(std::unique_ptr<InstallInfo>(installer().answers->section("WebServer"))->getValue("ServerPort"),
                 "8080");
    EXPECT_EQ(installer().answers->getValue("SetupType"), nullptr) << "no program sees it";
    ASSERT_EQ(installer().unzipComponents(), 0);
    ASSERT_EQ(installer().postInstall(), 0);

    // All four pre-install programs run before the first post-install one, both times in package
    // order.
    EXPECT_EQ(fixture.calls(), (Values{"pre-base", "pre-webcore", "pre-webdocs", "pre-tools", "post-base",
                                       "post-webcore", "post-webdocs", "post-tools"}));
    std::string cache = installer().tempAnswersPath.data();
    // Two levels up from the cache file is temporary, so the cache has a directory to itself.
    EXPECT_EQ(fs::path(cache).parent_path().parent_path(), fs::path(temporary));
    std::string preBase = fixture.record("pre-base");
    // Only the part before the cache's content is compared: the program runs in its component's
    // directory of the package, gets the log after -l and the cache after -f, and finds the cache
    // readable by its owner alone.
    EXPECT_EQ(preBase.substr(0, preBase.find("content<<")),
              "cwd=" + fixture.path() + "/base\narg=-s\narg=-l\narg=" + installer().logPath.data() + "\narg=-f\narg=" +
                  cache + "\nmode=600\n");
    EXPECT_NE(fixture.record("post-tools").find("[WebServer]"), std::string::npos) << "a later phase sees the section";
    // The post-install programs run in the server root, unlike the pre-install ones, which run in
    // the package.
    EXPECT_NE(fixture.record("post-base").find("cwd=" + root + "\n"), std::string::npos);

    // The records: setup.inf, and file logs whose CRCs are those of the archives.
    InstallInfo setupInf((root + "/setup/setup.inf").c_str());
    // Top-level components only: webcore and webdocs belong to web's own record.
    EXPECT_STREQ(setupInf.getValue("Components"), "base,web,tools");
    EXPECT_TRUE(fs::exists(root + "/.kelvora"));
    for (const auto& [nickname, log] : std::map<std::string, std::string>{
             {"base", "base/base.log"}, {"webcore", "web/webcore.log"}, {"tools", "tools/tools.log"}}) {
        InstallInfo fileLog((root + "/setup/" + log).c_str());
        std::map<std::string, unsigned long> crcs = listedCrcs(fixture.archive(nickname));
        // With an empty listing the loop below would check nothing and still pass.
        ASSERT_FALSE(crcs.empty()) << nickname;
        for (const auto& [member, crc] : crcs) {
            const char* recorded = fileLog.getValue(fileLogKey(root + "/" + member).c_str());
            ASSERT_NE(recorded, nullptr) << member << " in " << log;
            // The log holds the CRC in decimal and unzip lists it in hex, so both are compared as
            // numbers: a listed 000000ff would have to be recorded as 255.
            EXPECT_EQ(std::stoul(recorded), crc) << member;
        }
    }
    EXPECT_TRUE(fs::is_directory(root + "/logs"));
    EXPECT_EQ(fs::file_size(root + "/empty"), 0u);

    // The product entries of the directory-using components.
    dirtest::EntryValues base = server.read(productDn("Fixture Base"));
    EXPECT_EQ(base["vrvendor"], Values{"Orvane"});
    EXPECT_EQ(base["vrldapschemaversion"], Values{"7"});
    EXPECT_EQ(base["vrproductversion"], Values{"4.2"});
    dirtest::EntryValues core = server.read(productDn("Fixture Web Core"));
    EXPECT_EQ(core["vrbuildnumber"], Values{"20261217"});
    // The old value 1 has to be removed, not merely left alone. count is used because indexing the
    // map would insert the missing key.
    EXPECT_EQ(core.count("vrldapschemaversion"), 0u) << "the component has no LdapSchemaVersion";

    installer().closeLog();
    EXPECT_TRUE(fs::exists(root + "/setup/setup.log"));
    // Destroying the run is what clears its temporary files, so it has to come before the check.
    run.reset();
    EXPECT_EQ(leftInTemporary(), Values{});
}

TEST_F(InstallPhasesTest, APreConfiguredComponentGetsItsStartProgramInPlaceOfItsPostInstall) {
    // Exit status 7 marks the component as pre-configured and is no failure: preInstall still
    // returns 0 and the files are still extracted.
    fixture.setExit("pre-base", "7");
    ASSERT_EQ(installer().preInstall(), 0);
    EXPECT_EQ(component("base")->preConfigured, 1);
    ASSERT_EQ(installer().unzipComponents(), 0);
    EXPECT_TRUE(fs::exists(root + "/startconsole"));
    ASSERT_EQ(installer().postInstall(), 0);
    Values calls = fixture.calls();
    // The first four calls are the pre-install programs; from the fifth on, start-base stands
    // where post-base would.
    EXPECT_EQ(Values(calls.begin() + 4, calls.end()),
              (Values{"start-base", "post-webcore", "post-webdocs", "post-tools"}));
}

TEST_F(InstallPhasesTest, AFailedProgramMarksItsComponentAndTheLastOneDecidesThePhase) {
    const struct {
        const char* name;
        const char* failing;
        const char* exit;
        int result;
    } cases[] = {
        {"last component fails", "pre-tools", "3", 3},
        {"earlier component killed by a signal", "pre-base", "signal", 0},
    };
    for (const auto& c : cases) {
        fixture.setExit(c.failing, c.exit);
        // Without this, files extracted in the previous case would still be there and the check
        // for missing ones would fail.
        fs::remove_all(root);
        startRun(INSTALLER_SILENT);
        // Each program's result replaces the one before, so a failing tools gives 3, while the
        // failure of base is followed by successes and gives 0.
        EXPECT_EQ(installer().preInstall(), c.result) << c.name;
        // substr(4) drops the "pre-" prefix: pre-tools becomes tools.
        EXPECT_EQ(component(std::string(c.failing).substr(4).c_str())->failed, 1) << c.name;
        ASSERT_EQ(installer().unzipComponents(), 0);
        // A failed component is not extracted. The nonzero result belongs to the tools case, so
        // tools' file is looked for there and base's startconsole in the other.
        EXPECT_FALSE(fs::exists(root + (c.result ? "/tools/tool.txt" : "/startconsole"))) << c.name;
        // The setting is a file that outlasts the run, so it is removed before the next case.
        fs::remove(fixture.controlDirectory() + "/" + c.failing + ".exit");
    }
    // The process keeps the log its first run opened.
    std::string log = testsupport::readFile(InstallLog::_logFile);
    EXPECT_NE(log.find("Failure installing Fixture Base\n."), std::string::npos);
}

TEST_F(InstallPhasesTest, TheFailurePromptGoesOnOnlyWhenAskedTo) {
    fixture.setExit("pre-webdocs", "4");
    const struct {
        const char* answer;
        // Going on gives 10: tools succeeds after webdocs, so preInstall returns 0, and the failed
        // flag adds 10. An ended run exits with 1 before the sum is formed. Here y and even x go
        // on, while an empty line, n and end of input stop.
        int exitCode;
    } cases[] = {{"y\n", 10}, {"x\n", 10}, {"\n", 1}, {"n\n", 1}, {"", 1}};
    for (const auto& c : cases) {
        startRun(INSTALLER_INTERACTIVE);
        testsupport::ChildResult result = testsupport::runInChild(
            [&] { return installer().preInstall() + 10 * component("webdocs")->failed; }, c.answer);
        EXPECT_EQ(result.exitCode, c.exitCode) << c.answer;
        EXPECT_NE(result.out.find("ERROR. Failure installing Fixture Web Documents. Do you want to continue [n]? "),
                  std::string::npos);
        // The child's changes to the Installer are lost to this process, but startRun had already
        // set the path here, so the file can be looked up.
        EXPECT_EQ(fs::exists(installer().tempAnswersPath.data()), c.exitCode != 1) << "an ended run leaves no cache";
    }
}

TEST_F(InstallPhasesTest, AnExtractionErrorKeepsWhatWasInstalledFindable) {
    // tools is the last component, so the others are already extracted when its archive fails.
    testsupport::writeFile(fixture.archive("tools"), "not a zip archive");
    testsupport::ChildResult result = testsupport::runInChild([&] {
        installer().preInstall();
        // Adding 10 separates a normal return from an ended process: a return of 0 or 1 would give
        // 10 or 11, so exit code 1 means that the installer stopped by itself.
        return installer().unzipComponents() + 10;
    });
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.out.find("ERROR: "), std::string::npos);
    EXPECT_TRUE(fs::exists(root + "/setup/base/base.log"));
    EXPECT_TRUE(fs::exists(root + "/setup/web/webcore.log"));
    std::string log = testsupport::readFile(root + "/setup/setup.log");
    EXPECT_NE(log.find("Error extracting Fixture Tools"), std::string::npos) << log;
    EXPECT_FALSE(fs::exists(installer().tempAnswersPath.data()));
    // tools is listed although its extraction failed, because part of it may have reached the
    // root.
    EXPECT_EQ(installedLeaves(), "base webcore webdocs tools") << "uninstall finds what landed";
}

TEST_F(InstallPhasesTest, AnExtractionErrorRecordsNothingThatDidNotLand) {
    // base comes first, so the run stops before webcore's archive is reached; only base, whose
    // extraction had begun, may be in the records.
    testsupport::writeFile(fixture.archive("base"), "not a zip archive");
    testsupport::ChildResult result = testsupport::runInChild([&] {
        installer().preInstall();
        return installer().unzipComponents() + 10;
    });
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_FALSE(fs::exists(root + "/setup/web/webcore.log"));
    EXPECT_EQ(installedLeaves(), "base");
}

TEST_F(InstallPhasesTest, ABinariesOnlyRunRunsNoProgramAndWritesNoCache) {
    // Replaces the silent run that the constructor started.
    startRun(INSTALLER_BINARIES_ONLY);
    EXPECT_EQ(installer().preInstall(), 0);
    EXPECT_EQ(installer().postInstall(), 0);
    EXPECT_EQ(fixture.calls(), Values{});
    EXPECT_FALSE(fs::exists(installer().tempAnswersPath.data()));
}

TEST_F(InstallPhasesTest, TheDirectoryProbesOfTheSharedScreens) {
    dirtest::CountedPauses pauses;
    std::string url = facts().url + "/" + facts().configSuffix;
    const char* admin = facts().rootDn.c_str();
    const char* password = facts().rootPassword.c_str();
    SetupSession& session = installer();
    // Null data means no objection; a refusal comes back as message text.
    EXPECT_EQ(session.verifyInstallPrivilege(url.c_str(), admin, password, domain.name().c_str()).data(), nullptr);
    EXPECT_EQ(session.verifyConfigSubtree(url.c_str(), domain.name().c_str()).data(), nullptr);

    std::string missing = dirtest::uniqueName("NoDomain");
    // The expected text is built from the same message table, so rewording the message does not
    // break the check.
    EXPECT_STREQ(session.verifyInstallPrivilege(url.c_str(), admin, password, missing.c_str()).data(),
                 fillMessage(getMessage("message_verifyinstallprivilege3").data(), missing.c_str()).data());
    std::string subtree = session.verifyConfigSubtree(url.c_str(), missing.c_str()).data();
    // The message ends in the domain name and a newline, so the tail compared is one character
    // longer than the name: 13 characters for a name of 12.
    EXPECT_EQ(subtree.substr(subtree.size() - missing.size() - 1), missing + "\n");

    char* found = nullptr;
    EXPECT_STREQ(session.detectUserDirectory(url.c_str(), admin, password, domain.name().c_str(), &found, nullptr,
                                             nullptr)
                     .data(),
                 "Setup is unable to detect User Directory Informations from the Server\n");
    // free accepts null, so this holds whether or not the probe set found.
    free(found);
}

}  // namespace
