/*
 * Lays out small packages of .inf files, loads them with Product::loadPackage and checks the
 * resulting tree, its record keys and the log. A load starts at setup.inf, whose Components list
 * names sections; a section's ComponentInfoFile leads to a component file, which may list
 * sub-components described in its own sections. Entries that cannot be resolved are dropped and
 * the load still returns 0, but it returns -1 when no component is left. The tests that look for
 * warnings open the log before loading. One test skips the directory and hands over an InstallInfo
 * that is already filled.
 */
#include <gtest/gtest.h>

#include <string>

#include "foundation/install_log.h"
#include "installcore/file_names.h"
#include "installcore/package_keys.h"
#include "installcore/product.h"
#include "package_fixture.h"

using fixture::PackageTree;

namespace {

// Two of the four listed names must drop out: ghost has no section, and nofile has a section that
// names no ComponentInfoFile. One component file lies in the package root and the other in a
// subdirectory.
const char* const kSetupInf =
    "Name   Orvane Server Products\n"
    "Vendor   Orvane\n"
    "Components   base, web, ghost, nofile\n"
    "\n"
    "[base]\n"
    "ComponentInfoFile   base.inf\n"
    "\n"
    "[web]\n"
    "ComponentInfoFile   web/web.inf\n"
    "\n"
    "[nofile]\n"
    "Description   a section without a description file\n";

// The last three values are wrong on purpose. They let a test tell whether the loader replaced
// SetupDir, InfFile and LogFile or kept what the file said.
const char* const kBaseInf =
    "Name   Base\n"
    "NickName   base\n"
    "Archive   base.zip\n"
    "SetupDir   elsewhere\n"
    "InfFile   elsewhere.inf\n"
    "LogFile   elsewhere.log\n";

// No NickName: the component takes the one setup.inf lists it under.
const char* const kWebInf =
    "Name   Web Server\n"
    "Visible   True\n"
    "Mandatory   False\n"
    "Components   core, docs, missing, bare\n"
    "\n"
    "[core]\n"
    "NickName   core\n"
    "Name   Core\n"
    "Archive   core.zip\n"
    "\n"
    "[docs]\n"
    "NickName   docs\n"
    "Name   Documents\n"
    "Visible   False\n"
    "Checked   True\n"
    "\n"
    "[bare]\n"
    "Name   Unnamed part\n"
    "\n"
    "[unlisted]\n"
    "NickName   unlisted\n";

void writeSamplePackage(const PackageTree& tree) {
    tree.write("setup.inf", kSetupInf);
    tree.write("base.inf", kBaseInf);
    tree.write("web/web.inf", kWebInf);
}

// A std::string must not be built from a null pointer, so a missing key gets a marker of its own.
// This also keeps a missing key apart from an empty value.
std::string text(const char* value) {
    return value ? value : "(absent)";
}

}  // namespace

TEST(ProductLoading, PackageLoadsTheComponentsThatHaveADescription) {
    PackageTree tree;
    writeSamplePackage(tree);
    Product package;
    ASSERT_EQ(package.loadPackage(tree.path().c_str(), KELVORA_INF), 0);

    EXPECT_STREQ(package.get(PKG_VENDOR), "Orvane");
    EXPECT_EQ(package.children()->topLevel(), 1);
    EXPECT_EQ(fixture::nicknames(*package.children()), "base web");
    // The lookup ignores case: WEB finds web. Of the four names web.inf lists, missing has no
    // section and is dropped, while bare has a section without a NickName and is kept, shown as
    // "-". The unlisted section does not appear, because a section counts only when a Components
    // list names it.
    EXPECT_EQ(fixture::nicknames(*package.findChild("WEB")->children()), "core docs -");
    EXPECT_EQ(package.findChild("ghost"), nullptr);
    EXPECT_EQ(package.findChild("nofile"), nullptr);
}

// Checks the record keys at both levels, for a component with its own file and for sub-components
// that share their parent's file.
TEST(ProductLoading, LoaderSetsTheRecordKeysOverValuesInTheFile) {
    PackageTree tree;
    writeSamplePackage(tree);
    Product package;
    ASSERT_EQ(package.loadPackage(tree.path().c_str(), KELVORA_INF), 0);

    struct Case {
        const char* nickname;
        const char* setupDir;
        const char* infFile;
        const char* logFile;
    };
    Product* web = package.findChild("web");
    // base.inf lies in the package root, yet its record says base/base.inf. The sub-components of
    // web share its SetupDir and InfFile but get a log name each. web has sub-components and gets
    // no LogFile. bare has no nickname to search for, so it is reached by index, and its log is
    // named after its section: web/bare.log.
    const std::pair<Product*, Case> cases[] = {
        {package.findChild("base"), {"base", "base", "base/base.inf", "base/base.log"}},
        {web, {"web", "web", "web/web.inf", "(absent)"}},
        {web->findChild("core"), {"core", "web", "web/web.inf", "web/core.log"}},
        {web->child(2), {"(absent)", "web", "web/web.inf", "web/bare.log"}},
    };
    for (const auto& [product, expected] : cases) {
        SCOPED_TRACE(expected.infFile + std::string(" ") + expected.logFile);
        EXPECT_EQ(text(product->get(PKG_NICKNAME)), expected.nickname);
        EXPECT_EQ(text(product->get("SetupDir")), expected.setupDir);
        EXPECT_EQ(text(product->get("InfFile")), expected.infFile);
        EXPECT_EQ(text(product->get("LogFile")), expected.logFile);
    }
    // The accessor must agree with the SetupDir key that the loader set, not with the "elsewhere"
    // in base.inf.
    EXPECT_STREQ(package.findChild("base")->setupDir().data(), "base");
}

// The parent sets Visible and Mandatory but not Checked, so a sub-component that lacks Checked
// still has none after the load. The one named lower spells its key "visible" and still counts as
// having it, so it keeps its own "true" instead of taking False.
TEST(ProductLoading, SubComponentsInheritOnlyTheFlagsTheyLack) {
    PackageTree tree;
    tree.write("setup.inf", "Components   c\n[c]\nComponentInfoFile   c.inf\n");
    tree.write("c.inf",
               "NickName   c\n"
               "Visible   False\n"
               "Mandatory   True\n"
               "Components   none, visible, all, lower\n"
               "[none]\nNickName   none\n"
               "[visible]\nNickName   visible\nVisible   True\n"
               "[all]\nNickName   all\nVisible   yes\nMandatory   no\nChecked   True\n"
               "[lower]\nNickName   lower\nvisible   true\n");
    Product package;
    ASSERT_EQ(package.loadPackage(tree.path().c_str(), KELVORA_INF), 0);
    Product* c = package.findChild("c");

    struct Case {
        const char* nickname;
        const char* visible;
        const char* mandatory;
        const char* checked;
    };
    // Inheritance depends on the presence of the key, not on its meaning: "yes" and "no" are not
    // replaced, and the spelling of a value is kept as written.
    const Case cases[] = {
        {"none", "False", "True", "(absent)"},
        {"visible", "True", "True", "(absent)"},
        {"all", "yes", "no", "True"},
        {"lower", "true", "True", "(absent)"},
    };
    for (const Case& expected : cases) {
        SCOPED_TRACE(expected.nickname);
        Product* sub = c->findChild(expected.nickname);
        // Stops the test here if the sub-component was not loaded, since the next lines
        // dereference it.
        ASSERT_NE(sub, nullptr);
        EXPECT_EQ(text(sub->get(PKG_VISIBLE)), expected.visible);
        EXPECT_EQ(text(sub->get(PKG_MANDATORY)), expected.mandatory);
        EXPECT_EQ(text(sub->get(PKG_CHECKED)), expected.checked);
    }
    EXPECT_EQ(c->findChild("visible")->isVisible(), 1);
    EXPECT_EQ(c->findChild("none")->isVisible(), 0);
    // The component itself says False, whatever its children say.
    EXPECT_EQ(c->isVisible(), 0);
}

TEST(ProductLoading, UnusablePackageDescriptionsFail) {
    // A null text means that setup.inf is not written at all, while "" writes an empty one. In the
    // last case a points to a file that does not exist and b names no file, so the list is valid
    // but nothing on it can be loaded.
    const std::pair<const char*, const char*> cases[] = {
        {"missing file", nullptr},
        {"empty file", ""},
        {"no Components", "Name   x\n[a]\nComponentInfoFile   a.inf\n"},
        {"no sections", "Components   a\n"},
        {"no loadable component", "Components   a, b\n[a]\nComponentInfoFile   nowhere.inf\n[b]\nName   b\n"},
    };
    for (const auto& [label, setupInf] : cases) {
        SCOPED_TRACE(label);
        PackageTree tree;
        // A usable a.inf is present in each case, so the failure comes from setup.inf. Without a
        // Components list, even a section that points to this file does not count.
        tree.write("a.inf", "NickName   a\nArchive   a.zip\n");
        if (setupInf) {
            tree.write("setup.inf", setupInf);
        }
        Product package;
        EXPECT_EQ(package.loadPackage(tree.path().c_str(), KELVORA_INF), -1);
        EXPECT_EQ(package.childCount(), 0);
    }
}

// One bad component must not fail the package. empty.inf has no content, absent.inf is never
// written, and nolist.inf is turned down as well, so good is the sole child.
TEST(ProductLoading, BrokenComponentDescriptionsAreLeftOut) {
    PackageTree tree;
    tree.write("setup.inf",
               "Components   empty, nolist, good, absent\n"
               "[empty]\nComponentInfoFile   empty.inf\n"
               "[nolist]\nComponentInfoFile   nolist.inf\n"
               "[good]\nComponentInfoFile   good.inf\n"
               "[absent]\nComponentInfoFile   absent.inf\n");
    tree.write("empty.inf", "");
    // This file has a section but no Components list to name it, which makes the whole component
    // unusable. good.inf also has no list, but it has no sections either and loads as a leaf.
    tree.write("nolist.inf", "NickName   nolist\n[sub]\nNickName   sub\n");
    tree.write("good.inf", "Archive   good.zip\n");
    Product package;
    ASSERT_EQ(package.loadPackage(tree.path().c_str(), KELVORA_INF), 0);
    EXPECT_EQ(fixture::nicknames(*package.children()), "good");
}

TEST(ProductLoading, LeafWithoutArchiveIsLoadedWithAWarning) {
    PackageTree tree;
    tree.write("setup.inf", "Components   a, b\n[a]\nComponentInfoFile   a.inf\n[b]\nComponentInfoFile   b.inf\n");
    tree.write("a.inf", "Name   Admin Tools\n");
    tree.write("b.inf", "Name   Boxed\nComponents   inner\n[inner]\nNickName   inner\n");
    // The log has to be open before the load, because the warning is written while the components
    // are read.
    ASSERT_EQ(setupOpenLog(tree.file("setup.log").c_str()), 1);
    Product package;
    ASSERT_EQ(package.loadPackage(tree.path().c_str(), KELVORA_INF), 0);

    EXPECT_EQ(package.childCount(), 2);
    // The test does not close the log first, so the warning must have reached the file by the time
    // loadPackage returns.
    std::string log = testsupport::readFile(tree.file("setup.log"));
    // The warning uses the Name, not the nickname a. The search starts at "] - " so that whatever
    // precedes it on the log line does not matter.
    EXPECT_NE(log.find("] - [Setup] Warning Archive is not defined in Admin Tools\n"), std::string::npos) << log;
    // Only leaf components are looked at: a component with sub-components has no archive of its own.
    EXPECT_EQ(log.find("Boxed"), std::string::npos) << log;
}

TEST(ProductLoading, A101stComponentIsRefusedWithAMessage) {
    PackageTree tree;
    std::string setupInf = "Components   ";
    std::string sections;
    // The bound is inclusive: with a capacity of 100 it writes c0 to c100, one component more than
    // the list can hold.
    for (int i = 0; i <= ProductList::kCapacity; ++i) {
        std::string nickname = "c" + std::to_string(i);
        setupInf += (i ? ", " : "") + nickname;
        sections += "[" + nickname + "]\nComponentInfoFile   " + nickname + ".inf\n";
        tree.write(nickname + ".inf", "Archive   " + nickname + ".zip\n");
    }
    // The Components line must stand before the first section to belong to the top of the file, so
    // the list and the sections are collected in separate strings and joined here.
    tree.write("setup.inf", setupInf + "\n" + sections);
    ASSERT_EQ(setupOpenLog(tree.file("setup.log").c_str()), 1);

    Product package;
    // Leaving out the surplus component is no failure; the first 100 are kept in list order.
    ASSERT_EQ(package.loadPackage(tree.path().c_str(), KELVORA_INF), 0);
    EXPECT_EQ(package.childCount(), 100);
    // The array can be read one place past the last of 100 entries, and that place holds null.
    EXPECT_EQ(package.children()->items()[100], nullptr);
    // These component files have no NickName, so c99 is the name from the list in setup.inf.
    EXPECT_STREQ(package.child(99)->get(PKG_NICKNAME), "c99");
    std::string log = testsupport::readFile(tree.file("setup.log"));
    EXPECT_NE(log.find("[Setup] Warning Component c100 is left out: a list holds at most 100 components\n"),
              std::string::npos)
        << log;
}

// Both the tree and the package's own state must start afresh. The first load is given a Vendor
// and two selections, so anything carried over into the second would show.
TEST(ProductLoading, LoadingAgainReplacesTheTree) {
    PackageTree first;
    writeSamplePackage(first);
    PackageTree second;
    second.write("setup.inf", "Components   solo\n[solo]\nComponentInfoFile   solo.inf\n");
    second.write("solo.inf", "Archive   solo.zip\n");

    Product package;
    ASSERT_EQ(package.loadPackage(first.path().c_str(), KELVORA_INF), 0);
    package.findChild("base")->selected = 1;
    package.selected = 1;
    ASSERT_EQ(package.loadPackage(second.path().c_str(), KELVORA_INF), 0);
    EXPECT_EQ(fixture::nicknames(*package.children()), "solo");
    EXPECT_EQ(package.selected, 0);
    EXPECT_EQ(package.get(PKG_VENDOR), nullptr);
}

TEST(ProductLoading, InstalledPackageIsReadBackFromTheServerRoot) {
    // The records as the setup program leaves them: separator mode 1.
    PackageTree root;
    // The component record is saved in a subdirectory, so the directories are made before the two
    // saves.
    std::filesystem::create_directories(root.file("setup/web"));
    InstallInfo record;
    record.setMode(1);
    record.setValue("Name", "Orvane Server Products");
    record.addListItem("Components", "web");
    record.setSectionValue("web", "ComponentInfoFile", "web/web.inf");
    ASSERT_EQ(record.save(root.file("setup/setup.inf").c_str()), 0);

    InstallInfo component;
    component.setMode(1);
    component.setValue("NickName", "web");
    component.setValue("Version", "4.1");
    component.setValue("SetupDir", "web");
    component.addListItem("Components", "core");
    component.addListItem("Components", "search");
    component.setSectionValue("core", "NickName", "core");
    component.setSectionValue("core", "Archive", "core.zip, docs.zip");
    component.setSectionValue("search", "NickName", "search");
    component.setSectionValue("search", "Archive", "search.zip");
    ASSERT_EQ(component.save(root.file("setup/web/web.inf").c_str()), 0);

    Product installed;
    // The records were written below setup/, so this load finds them only if SETUP_DIR names that
    // same directory.
    ASSERT_EQ(installed.loadPackage((root.path() + "/" + SETUP_DIR).c_str(), KELVORA_INF), 0);
    Product* web = installed.findChild("web");
    ASSERT_NE(web, nullptr);
    EXPECT_STREQ(web->get(PKG_VERSION), "4.1");
    EXPECT_EQ(fixture::nicknames(*web->children()), "core search");
    // The record of core holds no LogFile; the loader builds it from the directory web and the
    // name core.
    EXPECT_STREQ(web->findChild("core")->get("LogFile"), "web/core.log");
    EXPECT_STREQ(web->findChild("core")->get(PKG_ARCHIVE), "core.zip, docs.zip");

    // web has sub-components and is therefore not a leaf itself, so only core and search are
    // collected.
    ProductList leaves;
    installed.collectLeaves(&leaves);
    EXPECT_EQ(fixture::nicknames(leaves), "core search");
}

// Here the components come from sections of one document, and both levels are looked up in it:
// Packages names suite, whose Components name one and two. The listed name nothere has no section
// and is skipped.
TEST(ProductLoading, PackagesListOfAParsedDocumentBuildsTheTree) {
    InstallInfo document;
    document.addListItem("Packages", "suite");
    document.addListItem("Packages", "nothere");
    document.addListItem("Packages", "tools");
    document.setSectionValue("suite", "NickName", "suite");
    document.setSectionValue("suite", "Components", "one, two");
    document.setSectionValue("one", "NickName", "one");
    document.setSectionValue("two", "NickName", "two");
    document.setSectionValue("tools", "NickName", "tools");

    Product package;
    ASSERT_EQ(package.loadPackage(&document), 0);
    // The package refers to the caller's document and not to a copy. The document is declared
    // first, so it is destroyed after the package.
    EXPECT_EQ(package.info(), &document);
    EXPECT_EQ(fixture::nicknames(*package.children()), "suite tools");
    EXPECT_EQ(fixture::nicknames(*package.findChild("suite")->children()), "one two");

    InstallInfo noPackages;
    noPackages.setSectionValue("one", "NickName", "one");
    InstallInfo empty;
    // A section alone is not enough: without a Packages list the load fails, just as it does for
    // an empty document.
    EXPECT_EQ(package.loadPackage(&noPackages), -1);
    EXPECT_EQ(package.loadPackage(&empty), -1);
}
