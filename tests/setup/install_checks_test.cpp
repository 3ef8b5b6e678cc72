/*
 * Exercises the checks the installer makes before it installs: the server root and destinations,
 * overwriting and dependencies, the server user and group, the need for a directory server, and
 * disk space. Most tests lay out directories or a package below the test's own directory, call one
 * check and compare its whole message, where an empty text means accepted. Cases that record a
 * server root use a fresh installer each, since the check also changes the installer's state.
 * Several tests give files to other users and so depend on being allowed to change owners.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "fixture_package.h"
#include "installer_test_support.h"
#include "setup/server_root_safety.h"
#include "support/child_process.h"
#include "support/isolation.h"

namespace {

using setuptest::leaf;

// InstallerTest supplies the temporary directory, the installer and the package helpers. It is
// also created on its own as "fresh" wherever a case must not inherit what an earlier one
// recorded.
class InstallChecksTest : public ::testing::Test, protected setuptest::InstallerTest {
protected:
    // A check that finds nothing wrong may hand back a string without data; that is turned into ""
    // so it compares like any other text.
    std::string message(const VRString& text) { return text.data() ? text.data() : ""; }
};

// Besides the messages, this fixes which existing directories still count as empty: one holding
// just lost+found does, one holding a single foreign file does not.
TEST_F(InstallChecksTest, ServerRootIsCreatedOrRefusedWithItsMessage) {
    std::string foreign = dir.file("foreign");
    setuptest::writeText(foreign + "/notes.txt", "mine\n");
    setuptest::writeText(dir.file("plain-file"), "x");
    std::filesystem::create_directories(dir.file("only-lost/lost+found"));
    std::filesystem::create_directories(dir.file("empty"));
    // A mode other than the 0755 expected at the end, so that the stat there can tell whether the
    // check touched the directory.
    chmod(dir.file("empty").c_str(), 0700);
    const struct {
        std::string path;
        std::string expected;
    } cases[] = {
        {dir.file("empty"), ""},
        {dir.file("new/root"), ""},
        {dir.file("only-lost"), ""},
        {foreign, "The directory " + foreign +
                      " already exists and might contain\n"
                      "       pre-4.0 Orvane servers. Installing into an existing\n"
                      "       pre-4.0 server root is not supported. Choose another\n"
                      "       server root.\n"},
        {dir.file("plain-file"), dir.file("plain-file") + " exists and is not a directory.\n"},
        {dir.file("plain-file/below"), dir.file("plain-file/below") + " exists and is not a directory.\n"},
        {"", "Can't create directory \n"},
    };
    for (const auto& c : cases) {
        // A new installer per case keeps the root recorded for one path from influencing the next.
        setuptest::InstallerTest fresh;
        EXPECT_EQ(message(fresh.installer.checkServerRoot(c.path.c_str())), c.expected) << c.path;
    }
    struct stat made {};
    ASSERT_EQ(stat(dir.file("empty").c_str(), &made), 0);
    // The mask drops the file type bits and keeps the permission, sticky and set-id bits: 0700
    // before the check, 0755 after it.
    EXPECT_EQ(made.st_mode & 07777, 0755u) << "an empty root is made afresh";
}

// Both places that hold the root, the answers and the installer's own field, start with the typed
// form and must end with the same absolute one. "./servers//one/" loses its dot, the doubled slash
// and the trailing slash.
TEST_F(InstallChecksTest, ARelativeServerRootIsRecordedAbsolutely) {
    installer.answers->setValue("ServerRoot", "./servers//one/");
    installer.serverRoot = "./servers//one/";
    EXPECT_EQ(message(installer.checkServerRoot("./servers//one/")), "");
    std::string absolute = dir.file("servers/one");
    EXPECT_STREQ(installer.serverRoot.data(), absolute.c_str());
    EXPECT_STREQ(installer.answers->getValue("ServerRoot"), absolute.c_str());
    EXPECT_TRUE(std::filesystem::is_directory(absolute));
}

// Every spelling leads to the one directory "real". "link" points to it, and "parent" points to
// the directory it lies in, so "./parent//link" goes through two links. "link/../real/" steps from
// real back to its parent and down again.
TEST_F(InstallChecksTest, AServerRootIsRecordedInOneFormHoweverItIsSpelled) {
    namespace fs = std::filesystem;
    fs::create_directories(dir.file("real"));
    fs::create_directories(dir.file("sub"));
    fs::create_directory_symlink("real", dir.file("link"));
    fs::create_directory_symlink(".", dir.file("parent"));
    for (const char* typed : {"link", "parent/real", "sub/../real", "link/../real/", "./parent//link"}) {
        setuptest::InstallerTest fresh;
        // The typed paths are relative, so the installer is told which directory they start from.
        fresh.installer.startDir = dir.path().c_str();
        fresh.installer.answers->setValue("ServerRoot", typed);
        fresh.installer.serverRoot = typed;
        EXPECT_EQ(message(fresh.installer.checkServerRoot(typed)), "") << typed;
        EXPECT_STREQ(fresh.installer.serverRoot.data(), dir.file("real").c_str()) << typed;
        EXPECT_STREQ(fresh.installer.answers->getValue("ServerRoot"), dir.file("real").c_str()) << typed;
    }
    // The part that does not exist yet is taken as written, in its own case.
    setuptest::InstallerTest fresh;
    fresh.installer.startDir = dir.path().c_str();
    // "link" exists and is resolved to real; "New/.." does not exist and cancels out as text,
    // which leaves real/Root. The last expectation makes sure New was not created on the way.
    fresh.installer.serverRoot = "link/New/../Root";
    EXPECT_EQ(message(fresh.installer.checkServerRoot("link/New/../Root")), "");
    EXPECT_STREQ(fresh.installer.serverRoot.data(), dir.file("real/Root").c_str());
    EXPECT_FALSE(fs::exists(dir.file("real/New")));
}

// A root that others can change, on the way to it or itself, is refused before anything is
// made; a sticky directory of root's (as /tmp) is fine.
TEST_F(InstallChecksTest, AServerRootOthersCanChangeIsRefusedNamingTheDirectory) {
    namespace fs = std::filesystem;
    // The mode is set by chmod because the one given at creation depends on the umask. Giving a
    // directory to another owner needs the privilege to do so, and a failure is reported under the
    // directory's name.
    auto directory = [&](const std::string& name, mode_t mode, uid_t owner) {
        fs::create_directories(dir.file(name));
        chmod(dir.file(name).c_str(), mode);
        EXPECT_EQ(chown(dir.file(name).c_str(), owner, 0), 0) << name;
    };
    const uid_t nobody = 65534;
    directory("open", 0777, 0);
    directory("group", 0775, 0);
    directory("theirs", 0755, nobody);
    directory("sticky", 01777, 0);
    // The sticky bit alone does not help: the owner of a sticky directory can still rename or
    // remove what others put in it, so this one is refused while root's is accepted.
    directory("their-sticky", 01777, nobody);
    directory("mine", 0755, 0);
    directory("mine/theirs", 0755, nobody);
    // The typed path runs only through root's directories, but the link leads into one that is
    // open to all. The message is expected to name the link's target, not the link.
    fs::create_directory_symlink(dir.file("open"), dir.file("mine/to-open"));
    const struct {
        std::string typed;
        std::string offending;  ///< empty: accepted
    } cases[] = {
        {"open/root", "open"},
        {"group/root", "group"},
        {"theirs/root", "theirs"},
        {"mine/theirs", "mine/theirs"},
        {"mine/to-open/root", "open"},
        {"their-sticky/root", "their-sticky"},
        {"sticky/root", ""},
        {"mine/root", ""},
    };
    for (const auto& c : cases) {
        setuptest::InstallerTest fresh;
        fresh.installer.startDir = dir.path().c_str();
        fresh.installer.serverRoot = c.typed.c_str();
        std::string expected =
            c.offending.empty()
                ? ""
                : "The directory " + dir.file(c.offending) +
                      " can be changed by users other than\n"
                      "       root and the installing user. Programs installed below it\n"
                      "       could be replaced before they run as root. Choose another\n"
                      "       server root.\n";
        EXPECT_EQ(message(fresh.installer.checkServerRoot(c.typed.c_str())), expected) << c.typed;
        // A refusal must leave nothing behind. mine/theirs is the exception because the test
        // itself made it above, as a root that is itself the offending directory.
        EXPECT_EQ(fs::exists(dir.file(c.typed)), c.offending.empty() || c.typed == "mine/theirs") << c.typed;
        // The field was filled just before the check, so a null here shows that a refusal clears
        // it.
        EXPECT_EQ(fresh.installer.serverRoot.data() != nullptr, c.offending.empty()) << c.typed;
    }
}

/// What another user puts in place just before setup makes a new server root's directories.
struct Planting {
    std::string path;
    std::string linkTarget;  ///< empty: a directory
    uid_t owner = 0;
};
// plantThenMake receives nothing but the path to make, so the current case reaches it through this
// variable. The test sets it before each check.
Planting planting;

// Stands in for the installer's own maker of directories: it first puts the planted directory or
// link in place, then hands the path to makeDirectoriesSafely. That lets the change happen at
// exactly the moment between check and creation, without a second process.
MadeDirectories plantThenMake(const char* path) {
    if (planting.linkTarget.empty()) {
        mkdir(planting.path.c_str(), 0755);
    } else {
        symlink(planting.linkTarget.c_str(), planting.path.c_str());
    }
    // lchown changes the link itself; chown would follow it and give away the target. ADD_FAILURE
    // is used because a fatal assertion cannot stand in a function that returns a value.
    if (lchown(planting.path.c_str(), planting.owner, planting.owner) != 0) {
        ADD_FAILURE() << "cannot give " << planting.path << " away";
    }
    return makeDirectoriesSafely(path);
}

// Under a sticky directory anyone may make the missing part of a new server root between
// the check and setup making it; each directory is judged again as setup makes its way.
TEST_F(InstallChecksTest, ADirectoryAnotherUserMakesAfterTheCheckIsRefused) {
    namespace fs = std::filesystem;
    const uid_t nobody = 65534;
    fs::create_directories(dir.file("sticky"));
    chmod(dir.file("sticky").c_str(), 01777);
    fs::create_directories(dir.file("elsewhere"));
    const struct {
        const char* name;
        std::string typed;
        Planting planted;
        std::string offending;  ///< empty: accepted
    } cases[] = {
        {"a missing parent of another user's", "sticky/new/root", {dir.file("sticky/new"), "", nobody}, "sticky/new"},
        {"a missing parent as another user's link", "sticky/new/root",
         {dir.file("sticky/new"), dir.file("elsewhere"), nobody}, "sticky/new"},
        {"an empty root made again by another user", "sticky/empty", {dir.file("sticky/empty"), "", nobody},
         "sticky/empty"},
        {"a missing parent of root's", "sticky/new/root", {dir.file("sticky/new"), "", 0}, ""},
    };
    // From here on every directory the installer makes for a server root goes through
    // plantThenMake, until the reset after the loop.
    setPlaceMaker(plantThenMake);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes what the previous case planted or made, then provides the empty root again,
        // since one case needs it to exist at the time of the check.
        fs::remove_all(dir.file("sticky/new"));
        fs::remove_all(dir.file("sticky/empty"));
        fs::create_directories(dir.file("sticky/empty"));
        planting = c.planted;
        setuptest::InstallerTest fresh;
        fresh.installer.serverRoot = dir.file(c.typed).c_str();
        std::string expected =
            c.offending.empty() ? ""
                                : "The directory " + dir.file(c.offending) + " can be changed by users other than\n"
                                  "       root and the installing user. Programs installed below it\n"
                                  "       could be replaced before they run as root. Choose another\n"
                                  "       server root.\n";
        EXPECT_EQ(message(fresh.installer.checkServerRoot(dir.file(c.typed).c_str())), expected);
        // The typed directory exists after an acceptance, and also when the planted directory is
        // the root itself, as with sticky/empty. With sticky/new refused, root must not have been
        // made below it.
        EXPECT_EQ(fs::is_directory(dir.file(c.typed)), c.offending.empty() || c.offending == c.typed);
        // Shows that nothing was created through the planted link, whose target this is.
        EXPECT_TRUE(fs::is_empty(dir.file("elsewhere")));
        EXPECT_EQ(fresh.installer.serverRoot.data() != nullptr, c.offending.empty());
    }
    // The maker outlives this test, so it is reset here. The loop has only non-fatal expectations,
    // so this line is reached even when a case fails.
    setPlaceMaker(nullptr);
}

// A component's destination, from the answers or from its description, is made like a new
// server root and kept in the answers in its absolute form.
TEST_F(InstallChecksTest, ADestinationIsMadeAndKeptInItsAbsoluteForm) {
    // The two components cover both sources: "described" has its destination in its description,
    // "given" gets it from its section of the answers below.
    ASSERT_EQ(loadPackage({{"given", leaf("given")}, {"described", leaf("described", "Destination = described\n")}}),
              0);
    select({"given", "described"});
    std::filesystem::create_directories(dir.file("sticky"));
    chmod(dir.file("sticky").c_str(), 01777);
    // A doubled slash, a missing directory that ".." cancels and a trailing slash: the result must
    // be sticky/dest.
    installer.answers->setSectionValue("given", "Destination", "sticky//new/../dest/");

    EXPECT_EQ(message(installer.checkDestinations()), "");
    for (const auto& [nickname, made] : {std::pair("given", "sticky/dest"), std::pair("described", "described")}) {
        Product* product = component(nickname);
        // Read back through setting() with the answers, so the absolute form is what a later step
        // asking the same way would get.
        EXPECT_EQ(std::string(product->setting(installer.answers, "Destination")), dir.file(made)) << nickname;
        EXPECT_TRUE(std::filesystem::is_directory(dir.file(made))) << nickname;
    }
}

// Covers line feed, carriage return, tab and DEL (0x7f), the one control character above the
// printable ASCII range. The test's directory must still be empty after each, so the text is
// judged before any directory is made.
TEST_F(InstallChecksTest, AServerRootWithAControlCharacterIsRefusedBeforeAnythingIsMade) {
    for (const char* name : {"line\nbreak", "carriage\rreturn", "tab\there", "delete\x7f"}) {
        setuptest::InstallerTest fresh;
        std::string typed = dir.file(name);
        EXPECT_EQ(message(fresh.installer.checkServerRoot(typed.c_str())),
                  "The server root contains a line break or another control\n"
                  "       character. Choose another server root.\n")
            << name;
        EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << name;
    }
}

TEST_F(InstallChecksTest, AnUnwritableServerRootIsRefused) {
    // Permission bits do not hold back root, so the check has to run as another user. Without
    // namespaces and without root there is no way to become one.
    if (!testsupport::namespacesAvailable() && geteuid() != 0) {
        GTEST_SKIP() << "needs root to become nobody";
    }
    std::string root = dir.file("locked");
    // By its content alone this root would be refused as a foreign directory, as in the first
    // test. The message expected below shows that the write check decides first.
    setuptest::writeText(root + "/other.txt", "x");
    // The path has to be open to nobody down to "locked"; otherwise the child could not even reach
    // the directory it is to be refused.
    chmod(dir.path().c_str(), 0755);
    // Giving up the identity is confined to a child process, so the rest of the run keeps its own.
    // Expectations that fail in the child would not reach this process, so the result comes back
    // as an exit code: 0 for the right message, 1 for another, 3 when it could not become nobody.
    testsupport::ChildResult result = testsupport::runInChild([&] {
        if (!testsupport::becomeNobody()) {
            return 3;
        }
        setuptest::InstallerTest fresh;
        VRString text = fresh.installer.checkServerRoot(root.c_str());
        return text == ("Can't write to " + root + "\n").c_str() ? 0 : 1;
    });
    EXPECT_EQ(result.exitCode, 0) << result.err;
}

// A security conflict outranks an incompatible version whichever component has it: in the first
// case "one" is incompatible, yet the message is about "two". With two incompatible versions the
// later component is named.
TEST_F(InstallChecksTest, OverwriteReportsSecurityFirstAndStops) {
    ASSERT_EQ(loadPackage({{"one", leaf("one")}, {"two", leaf("two")}}), 0);
    select({"one", "two"});
    auto security = [](const char* name) {
        return std::string("You are installing Component ") + name +
               " over an\nexisting installation that is of a higher security level.\n"
               "Installation over an incompatible security level is not\nsupported.\n";
    };
    auto incompatible = [](const char* name) {
        return std::string("You are installing Component ") + name +
               " over an\nexisting installation that is incompatible.\n"
               "Installation over an incompatible version is not\nallowed.\n";
    };
    const struct {
        int oneVersionOk, oneSecurityOk, twoVersionOk, twoSecurityOk;
        std::string expected;
    } cases[] = {
        {0, 1, 1, 0, security("two")},
        {1, 0, 0, 1, security("one")},
        {0, 1, 0, 1, incompatible("two")},
        {0, 1, 1, 1, incompatible("one")},
        {1, 1, 1, 1, ""},
    };
    for (const auto& c : cases) {
        // The flags are set by hand because no installed copy exists that a comparison could
        // derive them from.
        component("one")->versionOk = c.oneVersionOk;
        component("one")->securityOk = c.oneSecurityOk;
        component("two")->versionOk = c.twoVersionOk;
        component("two")->securityOk = c.twoSecurityOk;
        EXPECT_EQ(message(installer.checkOverwrite(installer.package()->children())), c.expected)
            << c.oneVersionOk << c.oneSecurityOk << c.twoVersionOk << c.twoSecurityOk;
    }
}

// Three components cover the three kinds of dependency: a2 on a1 before it, b1 on b2 after it, and
// c2 on zz, which the package does not have.
TEST_F(InstallChecksTest, DependenciesOfTheSelectionAndOfAScreen) {
    // Yields only the [General] section, so the sub-components' own sections have to be appended
    // after it.
    auto withSubcomponents = [](const std::string& nickname, const std::string& subs) {
        return "[General]\nName = Component " + nickname + "\nNickName = " + nickname +
               "\nVersion = 4.2\nComponents = " + subs + "\n";
    };
    std::string first = withSubcomponents("first", "a1, a2") + "[a1]\nNickName = a1\nVersion = 4.2\nVisible = True\n" +
                        "[a2]\nNickName = a2\nVersion = 4.2\nVisible = True\nDependencies = a1\n";
    std::string second = withSubcomponents("second", "b1, b2") +
                         "[b1]\nNickName = b1\nVersion = 4.2\nVisible = True\nDependencies = b2\n" +
                         "[b2]\nNickName = b2\nVersion = 4.2\nVisible = True\n";
    std::string third = withSubcomponents("third", "c1, c2") + "[c1]\nNickName = c1\nVersion = 4.2\n" +
                        "[c2]\nNickName = c2\nVersion = 4.2\nDependencies = zz\n";
    ASSERT_EQ(loadPackage({{"first", first}, {"second", second}, {"third", third}}), 0);
    // The values fit 16 times the component's index plus the sub-component's, both from zero: c2
    // is 2 * 16 + 1 = 33 and b1 is 1 * 16 + 0 = 16. "B1" shows that case does not matter, and
    // "first", which has sub-components, has no position of its own.
    EXPECT_EQ(installer.componentOrder("c2"), 33);
    EXPECT_EQ(installer.componentOrder("B1"), 16);
    EXPECT_EQ(installer.componentOrder("first"), -1);

    ProductList* flat = installer.flatList.get();
    select({"a2"});
    // The last argument picks the direction: 0 reports unselected dependencies that come earlier
    // in the order, 1 those that come later.
    EXPECT_EQ(message(installer.checkSelectionDependencies(flat, 0)), "a2's prior component a1 is not selected\n");
    // Taken out again, or its missing a1 would show up in the checks meant for b1.
    component("a2")->selected = 0;
    select({"b1"});
    // b2 comes after b1, so looking backwards finds nothing; the same selection fails in the other
    // direction on the next line.
    EXPECT_EQ(message(installer.checkSelectionDependencies(flat, 0)), "");
    EXPECT_EQ(message(installer.checkSelectionDependencies(flat, 1)), "b1's later component b2 is not selected\n");
    // checkDependencies takes no direction and reports the missing b2 in wording of its own.
    EXPECT_EQ(message(installer.checkDependencies(flat)),
              "b1 depends on b2 to be \n"
              "       installed. Select b2.\n");
    select({"c2"});
    EXPECT_EQ(message(installer.checkSelectionDependencies(flat, 1)), "Can't find component: zz\n");
    EXPECT_EQ(message(installer.checkDependencies(flat)), "Error: Can't find component zz in the package\n");
}

TEST_F(InstallChecksTest, ComponentsThatMayNotReplaceTheInstalledCopyAreExcluded) {
    std::string root = dir.file("root");
    // What is already installed: core and upd, whose descriptions lie below the root's setup
    // directory. Unlike the foreign directory of the first test, this filled root is accepted
    // below.
    setuptest::writePackage(root + "/setup", {{"core", leaf("core")}, {"upd", leaf("upd")}});
    setuptest::writeText(root + "/.kelvora", "");
    ASSERT_EQ(loadPackage({{"core", leaf("core", "", "4.0")},
                           {"upd", leaf("upd", "Type = Update\n")},
                           {"fix1", leaf("fix1", "Type = Patch\nApplyTo = core/4.2\n")},
                           {"fix2", leaf("fix2", "Type = Patch\nApplyTo = core/4.1\n")},
                           {"fix3", leaf("fix3", "Type = Patch\nApplyTo = nothere/4.2\n")},
                           {"fresh", leaf("fresh")}}),
              0);
    // The package must be loaded by now, because this call also compares it with the installed
    // copy: core and upd are found marked as failed below without another comparison in between.
    EXPECT_EQ(message(installer.checkServerRoot(root.c_str())), "");
    // 0 means the patch applies, 2 that its target is installed in another version (core/4.1
    // against 4.2), 1 that the target is not installed at all.
    EXPECT_EQ(installer.patchApplicability(component("fix1")), 0);
    EXPECT_EQ(installer.patchApplicability(component("fix2")), 2);
    EXPECT_EQ(installer.patchApplicability(component("fix3")), 1);
    const struct {
        const char* nickname;
        // core fails as an older version, 4.0 over 4.2, and upd as an update identical to the
        // installed one. fix2 and fix3 do not apply, while fresh has no installed copy to conflict
        // with.
        int failed;
    } expected[] = {{"core", 1}, {"upd", 1}, {"fix1", 0}, {"fix2", 1}, {"fix3", 1}, {"fresh", 0}};
    for (const auto& e : expected) {
        EXPECT_EQ(component(e.nickname)->failed, e.failed) << e.nickname;
    }
    installer.clearExcluded();
    // Run once more on its own to look at the flags behind those results.
    installer.compareWithInstalled();
    EXPECT_EQ(component("core")->versionOk, 0);
    EXPECT_EQ(component("upd")->identical, 1);
    EXPECT_EQ(component("fresh")->installed, 0);
}

// Relies on the system's accounts: the user nobody and the group root must exist, with nobody
// outside that group. An unknown group and a user missing from a known one give different advice.
TEST_F(InstallChecksTest, ServerUserAndGroup) {
    EXPECT_EQ(message(installer.verifyServerUser("no-such-user-here")),
              "The user ID no-such-user-here does not currently exist.\n"
              "       Choose another user, or create this user and start again.\n");
    EXPECT_EQ(message(installer.verifyServerUser("nobody")), "");
    EXPECT_EQ(message(installer.verifyServerGroup("nobody", "root")),
              "The system user \"nobody\" is not in the \"root\" group.\n"
              "       Choose another user, or create this user and start again.\n");
    EXPECT_EQ(message(installer.verifyServerGroup("nobody", "no-such-group-here")),
              "The group \"no-such-group-here\" does not currently exist.\n"
              "       Choose another group, or create this group and start again.\n");
}

// Loads one package for all its tests: slapd is the directory server itself, admin uses a
// directory for configuration and for users, and plain uses none.
class DirectoryNeedTest : public InstallChecksTest {
protected:
    // Only non-fatal expectations work in a constructor, because a fatal one has to return from
    // its function.
    DirectoryNeedTest() {
        EXPECT_EQ(loadPackage({{"slapd", leaf("slapd", "UseLDAP = True\n")},
                               {"admin", leaf("admin", "UseLDAP = True\nUserDirectoryAuth = True\n")},
                               {"plain", leaf("plain")}}),
                  0);
    }

    /// A server root holding slapd, with a recorded configuration directory or without.
    void useRoot(const std::string& name, bool configured) {
        std::string root = dir.file(name);
        setuptest::writePackage(root + "/setup", {{"slapd", leaf("slapd", "UseLDAP = True\n")}});
        setuptest::writeText(root + "/.kelvora", "");
        if (configured) {
            // The root's name becomes the host in the URL, so a test can tell which root a value
            // came from. The lines separate key and value by a blank or by a colon, and both have
            // to be understood.
            setuptest::writeText(root + "/shared/config/ldap.conf",
                                 "ConfigURL ldap://" + name + ":389/o=VelmoraRoot\nadmnm admin\nAdminDomain: example\n");
        }
        // A fatal failure here leaves only this helper; the calling test goes on.
        ASSERT_EQ(message(installer.checkServerRoot(root.c_str())), "");
    }

    // select() adds to what is already chosen, so the selection is emptied first to let one test
    // try several.
    void selectOnly(std::initializer_list<const char*> nicknames) {
        installer.package()->unselectAll();
        select(nicknames);
    }
};

TEST_F(DirectoryNeedTest, WithoutAnLdapComponentNoDirectoryIsNeeded) {
    useRoot("fresh", false);
    selectOnly({"plain"});
    EXPECT_EQ(installer.needsConfigDirectory(), 0);
    EXPECT_EQ(installer.needsUserDirectory(), 0);
}

// With slapd in the selection the run brings its own directory, and admin can use that one. With
// admin alone, both directories have to come from elsewhere, even though slapd is installed in
// this root.
TEST_F(DirectoryNeedTest, AFreshRootNeedsOneUnlessTheRunInstallsTheDirectoryServer) {
    useRoot("fresh", false);
    selectOnly({"slapd", "admin"});
    EXPECT_EQ(installer.needsConfigDirectory(), 0);
    EXPECT_EQ(installer.needsUserDirectory(), 0);
    selectOnly({"admin"});
    EXPECT_EQ(installer.needsConfigDirectory(), 1);
    EXPECT_EQ(installer.needsUserDirectory(), 1);
}

// The counterpart to the fresh root: there slapd and admin together needed no directory, here they
// do, because admin is to use the configuration already recorded. slapd by itself still needs
// none, but the recorded URL is in the answers by then.
TEST_F(DirectoryNeedTest, AnExistingConfigurationIsUsedByTheOtherComponents) {
    useRoot("configured", true);
    selectOnly({"slapd"});
    EXPECT_EQ(installer.needsConfigDirectory(), 0);
    EXPECT_STREQ(installer.answers->getValue("ConfigDirectoryLdapURL"), "ldap://configured:389/o=VelmoraRoot");
    selectOnly({"slapd", "admin"});
    EXPECT_EQ(installer.needsConfigDirectory(), 1);
}

// The same installer is pointed at two configured roots in turn, and the URL of the first must
// survive the second. Null is passed for each value the caller does not want.
TEST_F(DirectoryNeedTest, TheFirstRecordedConfigurationIsKept) {
    useRoot("first", true);
    const char* url = nullptr;
    const char* domain = nullptr;
    EXPECT_EQ(installer.existingConfigDirectory(&url, nullptr, &domain), 1);
    EXPECT_STREQ(url, "ldap://first:389/o=VelmoraRoot");
    EXPECT_STREQ(domain, "example");
    useRoot("second", true);
    EXPECT_EQ(installer.existingConfigDirectory(&url, nullptr, nullptr), 1);
    EXPECT_STREQ(url, "ldap://first:389/o=VelmoraRoot");
}

TEST_F(DirectoryNeedTest, ARootWithoutConfigurationHasNone) {
    useRoot("bare", false);
    // A marker value: it must come through untouched, so a caller may keep a default in the
    // variable when 0 is returned.
    const char* url = "unchanged";
    EXPECT_EQ(installer.existingConfigDirectory(&url, nullptr, nullptr), 0);
    EXPECT_STREQ(url, "unchanged");
}

}  // namespace

namespace {

// Runs the installer on the complete fixture package instead of descriptions written for one test,
// so that real archives and nested components take part.
class FixtureSelectionTest : public InstallChecksTest {
protected:
    FixtureSelectionTest() {
        EXPECT_EQ(fixture.error(), "");
        EXPECT_EQ(installer.loadPackage(fixture.path().c_str(), "setup.inf"), 0);
    }

    // Built before the constructor's body runs and after the base class has made dir, so the
    // package is on disk when loadPackage reads it.
    setupfixture::FixturePackage fixture{dir.path()};
};

// One choice pulls in the rest: tools depends on webcore, webcore on webdocs, web is the parent of
// both, and base is mandatory.
TEST_F(FixtureSelectionTest, FinalizingCompletesTheSelectionAndNamesIt) {
    select({"tools"});
    installer.finalizeSelection(installer.flatList.get(), installer.installedFlatList.get());
    for (const char* nickname : {"base", "web", "webcore", "webdocs", "tools"}) {
        EXPECT_EQ(component(nickname)->selected, 1) << nickname;
    }
    std::string selected = installer.answers->getValue("SelectedComponents");
    for (const char* nickname : {"base", "webcore", "webdocs", "tools"}) {
        // Commas around both the list and the name make this match whole entries only, so a name
        // cannot be found inside a longer one.
        EXPECT_NE(("," + selected + ",").find(std::string(",") + nickname + ","), std::string::npos) << selected;
    }
    EXPECT_EQ(installer.answers->getValue("InstalledComponents"), nullptr) << "nothing is installed yet";
}

// The sizes come from the archives of selected components, so the need is 0 until something is
// selected, even though base is mandatory. Only "more than 0" is expected afterwards, as the exact
// size depends on zip.
TEST_F(FixtureSelectionTest, TheSelectedArchivesAreMeasuredAgainstTheFreeSpace) {
    // Set directly, without checkServerRoot, because this directory already holds the fixture and
    // only its file system matters here.
    installer.serverRoot = dir.path().c_str();
    EXPECT_EQ(installer.requiredSpaceKB(), 0);
    installer.package()->selectAll();
    EXPECT_GT(installer.requiredSpaceKB(), 0);
    EXPECT_EQ(installer.hasEnoughDiskSpace(), 1);
}

}  // namespace
