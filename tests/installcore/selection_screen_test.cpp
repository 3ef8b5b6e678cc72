// The numbered component-selection screen: its text and default, and the reading of answers.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/dialog_input.h"
#include "dialogs/dialog_manager.h"
#include "installcore/product.h"
#include "installcore/selection_screen.h"
#include "package_fixture.h"
#include "pty_session.h"
#include "screen_probe.h"

using dialogtest::PtyChild;
using dialogtest::PtyResult;
using dialogtest::runInPty;
using dialogtest::snapshotRows;

namespace {

// Stands in for the step after the screen. Its 2 is the result that execute() is expected to
// return once the answer is accepted.
int nextAccepts(Dialog*) {
    return 2;
}

/// A package of visible leaves named C1..Cn (those listed in checked are Checked),
/// with one hidden component between the first and the second.
struct Components {
    Product package;

    // Numbers in checked start at 1, like those on the screen.
    Components(int count, const std::vector<int>& checked) {
        for (int i = 1; i <= count; ++i) {
            std::string name = "C" + std::to_string(i);
            bool isChecked = std::find(checked.begin(), checked.end(), i) != checked.end();
            fixture::addChild(package, {{"Name", name.c_str()}, {"NickName", name.c_str()},
                                        {"Checked", isChecked ? "True" : "False"}});
            // From here on, screen numbers and list positions no longer run in step: C1 is at
            // index 0, the hidden entry at 1 and C2 at 2. Code that used the number minus one as
            // an index would pick the wrong entry.
            if (i == 1) {
                fixture::addChild(package, {{"Name", "Hidden"}, {"NickName", "hidden"}, {"Visible", "False"}});
            }
        }
    }

    ProductList* list() { return package.children(); }

    /// The names of the selected entries, joined with blanks.
    std::string selected() {
        // Hidden entries are included if they are selected, so a test that selects one must reset
        // it before comparing.
        std::string names;
        for (int i = 0; i < list()->count(); ++i) {
            if (list()->at(i)->selected) {
                names += (names.empty() ? "" : " ") + std::string(list()->at(i)->get("Name"));
            }
        }
        return names;
    }
};

}  // namespace

// Numbers are read whole, so "12" means C12 and not C1 and C2. Commas and blanks both separate,
// and a repeated number counts once. One bad part rejects the whole answer: "1, 14" selects
// nothing, not even C1, because there are 13 visible entries.
TEST(SelectionScreen, AnswersSelectWholeNumbers) {
    struct Case {
        const char* answer;
        int count;
        std::string selected;
    } cases[] = {
        {"All", 13, "C1 C2 C3 C4 C5 C6 C7 C8 C9 C10 C11 C12 C13"},
        {"a", 13, "C1 C2 C3 C4 C5 C6 C7 C8 C9 C10 C11 C12 C13"},
        {"1, 3", 2, "C1 C3"},
        {"1 3", 2, "C1 C3"},
        {"12", 1, "C12"},
        {"13", 1, "C13"},
        {"10,11", 2, "C10 C11"},
        {"2, 2", 1, "C2"},
        {"14", 0, ""},
        {"1, 14", 0, ""},
        {"0", 0, ""},
        {"1, x", 0, ""},
        {"-1", 0, ""},
        {"1.5", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        Components components(13, {4});
        // The caller owns the new screen. It is declared after the components, so it is destroyed
        // before the list it was built from.
        std::unique_ptr<Dialog> screen(newSelectionScreen(components.list(), "Pick", nextAccepts, "%s:", "Test"));
        // C4 is the one Checked entry, so its number becomes the default.
        EXPECT_STREQ(screen->input(), "4");
        // Selected beforehand to show that an answer replaces the earlier selection. Even a
        // rejected answer clears it, since "14" expects no names.
        components.list()->find("C4")->selected = 1;
        Product* hidden = components.list()->find("hidden");
        hidden->selected = 1;

        screen->setDefault(c.answer);
        EXPECT_EQ(applySelectionAnswer(screen.get(), components.list(), 0), c.count);
        EXPECT_EQ(hidden->selected, 1) << "the hidden entry is left alone";
        // Reset so that selected() lists only what the answer chose.
        hidden->selected = 0;
        EXPECT_EQ(components.selected(), c.selected);
        // The short form "a" is written back as "All"; the other answers, valid or not, stay as
        // they were typed.
        EXPECT_STREQ(screen->input(), c.answer[0] == 'a' ? "All" : c.answer);
    }
}

// With 1 as the last argument, choosing web also selects its Checked sub-component core but not
// docs. The result is still 2, because it counts the numbers chosen and not the sub-components
// that came along.
TEST(SelectionScreen, WithDefaultsTheChosenEntriesBringTheirDefaultSubComponents) {
    Product package;
    Product* web = fixture::addChild(package, {{"Name", "Web"}, {"NickName", "web"}});
    Product* core = fixture::addChild(*web, {{"Name", "Core"}, {"NickName", "core"}, {"Checked", "True"}});
    Product* docs = fixture::addChild(*web, {{"Name", "Docs"}, {"NickName", "docs"}});
    Product* tools = fixture::addChild(package, {{"Name", "Tools"}, {"NickName", "tools"}});
    std::unique_ptr<Dialog> screen(newSelectionScreen(package.children(), "Pick", nextAccepts, "%s", nullptr));

    screen->setDefault("1, 2");
    EXPECT_EQ(applySelectionAnswer(screen.get(), package.children(), 1), 2);
    EXPECT_EQ(web->selected + core->selected + docs->selected + tools->selected, 3);
    EXPECT_EQ(docs->selected, 0);

    // The answer is still "1, 2", but with 0 the sub-components are not brought in, and core, left
    // selected by the first call, is cleared again.
    EXPECT_EQ(applySelectionAnswer(screen.get(), package.children(), 0), 2);
    EXPECT_EQ(web->selected + tools->selected, 2);
    EXPECT_EQ(core->selected + docs->selected, 0);
}

// The value 99 tells a screen with nothing to choose from apart from a rejected answer, which
// gives 0.
TEST(SelectionScreen, ListWithoutVisibleEntriesGives99) {
    Product package;
    fixture::addChild(package, {{"Name", "Hidden"}, {"Visible", "False"}});
    std::unique_ptr<Dialog> screen(newSelectionScreen(package.children(), "Pick", nextAccepts, "%s", "X"));
    EXPECT_EQ(applySelectionAnswer(screen.get(), package.children(), 0), 99);
    EXPECT_STREQ(screen->input(), "All");
}

TEST(SelectionScreen, FilledScreenNumbersTheVisibleEntries) {
    PtyResult run = runInPty([](PtyChild& child) {
        setenv("LC_ALL", "C", 1);
        DialogManager::initScreen();
        Product package;
        fixture::addChild(package, {{"Name", "Server Core"}, {"NickName", "core"}});
        fixture::addChild(package, {{"Name", "Hidden Part"}, {"Visible", "False"}});
        // The percent sign in the name checks that names are shown as plain text and not used as
        // formats.
        fixture::addChild(package, {{"Name", "Admin 100%s"}, {"NickName", "admin"}, {"Checked", "True"}});
        Product* web = fixture::addChild(package, {{"Name", "Web Server"}, {"NickName", "web"}, {"Checked", "True"}});
        fixture::addChild(*web, {{"Name", "Engine"}, {"Checked", "True"}});
        fixture::addChild(*web, {{"Name", "Docs"}});
        // Hidden, so the number in brackets after Web Server must be 2, for Engine and Docs.
        fixture::addChild(*web, {{"Name", "Secret"}, {"Visible", "False"}});
        std::unique_ptr<Dialog> screen(newSelectionScreen(package.children(), "Components to install",
                                                          nextAccepts, "%s components (%d):", "Orvane"));
        long address = 0;
        screen->propertyLong("Components", &address);
        // The list exists only while this function runs, so the addresses are compared here and
        // just the outcome is reported.
        child.report("list", address == reinterpret_cast<long>(package.children()) ? "same" : "other");
        child.ready();
        child.report("result", std::to_string(screen->execute()));
        child.report("screen", dialogtest::screenSnapshot());
        return 0;
    }, "\r");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.reports["list"], "same");
    EXPECT_EQ(run.reports["result"], "2");
    std::vector<std::string> rows = snapshotRows(run.reports["screen"]);
    // The heading takes its %s from "Orvane" but keeps %d as written. The hidden part gets no
    // number, so Admin is 2 although it is third in the list. Admin and Web Server are both
    // Checked, and the prompt offers the first of them, 2.
    std::vector<std::string> expected = {
        "Orvane components (%d):",
        "",
        "Components with a number in () contain additional subcomponents",
        "which you can select using subsequent screens.",
        "",
        "    1. Server Core",
        "    2. Admin 100%s",
        "    3. Web Server (2)",
        "",
        "",
        "Components to install [2]:",
    };
    // The text starts at row 5 and has 11 rows, so at least 16 are needed before the loop may
    // index them.
    ASSERT_GE(rows.size(), 5 + expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(rows[5 + i], expected[i]) << "row " << 5 + i;
    }
}
