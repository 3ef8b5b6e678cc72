// What a selection removes, and how an answer selects, on a package held in memory.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "dialogs/dialog_input.h"
#include "installcore/package_keys.h"
#include "installcore/product.h"
#include "uninstall/uninstall_selection.h"

namespace {

using testing::ElementsAreArray;

/// base (hidden leaf), web (webcore hidden, webdocs visible), tools (visible leaf).
class InstalledPackage : public testing::Test {
protected:
    // Builds the tree in the order of the Components list. base is hidden, so on the top-level
    // screen 1 stands for web and 2 for tools.
    InstalledPackage() {
        document.setValue("Name", "Suite");
        document.addListItem("Components", "base");
        document.addListItem("Components", "web");
        document.addListItem("Components", "tools");
        component("base", "False");
        component("web", "True");
        component("tools", "True");
        package.children()->setTopLevel(1);
        web = package.findChild("web");
    }

    void component(const char* nickname, const char* visible) {
        auto product = std::make_unique<InstallInfo>();
        product->setValue(PKG_NICKNAME, nickname);
        product->setValue(PKG_VISIBLE, visible);
        Product* added = new Product(std::move(product));
        package.children()->push(added);
        // Only web gets children; base and tools stay leaves.
        if (std::string(nickname) == "web") {
            for (const char* sub : {"webcore", "webdocs"}) {
                auto info = std::make_unique<InstallInfo>();
                info->setValue(PKG_NICKNAME, sub);
                // The comparison goes through std::string because == on two const char* would
                // compare addresses, not text.
                info->setValue(PKG_VISIBLE, std::string(sub) == "webcore" ? "False" : "True");
                added->children()->push(new Product(std::move(info)));
            }
        }
    }

    // The nicknames keep the order of productsToRemove, and ElementsAreArray checks that order
    // too.
    std::vector<std::string> going() {
        std::vector<std::string> nicknames;
        for (Product* product : productsToRemove(&package)) {
            nicknames.push_back(product->get(PKG_NICKNAME));
        }
        return nicknames;
    }

    // Applies text to list as the answer of one screen and keeps the returned count in
    // selectedCount, replacing that of the previous answer.
    void answer(ProductList* list, const char* text) {
        DialogInput screen(nullptr, "prompt", "All", nullptr, nullptr, nullptr, 0);
        if (*text) {
            screen.setDefault(text);
        }
        selectedCount = applyUninstallSelection(&screen, list);
    }

    InstallInfo document;
    // Declared after document, whose address it takes, so it is also destroyed before it.
    Product package{&document};
    Product* web = nullptr;
    int selectedCount = 0;
};

// "2" leaves web in place, so the hidden base stays; "1, 2" takes both visible entries and base
// goes with them. web itself is not in the expected lists, only its children are.
TEST_F(InstalledPackage, HiddenEntriesGoWithTheLastVisibleOne) {
    struct Case {
        const char* topLevel;
        const char* webScreen;  ///< nullptr: the web server's screen is not answered
        std::vector<std::string> going;
    } cases[] = {
        {"2", nullptr, {"tools"}},
        {"1", nullptr, {"webcore", "webdocs"}},
        {"1, 2", nullptr, {"base", "webcore", "webdocs", "tools"}},
        {"All", nullptr, {"base", "webcore", "webdocs", "tools"}},
        // The web server's own screen answered: its hidden part goes with webdocs.
        {"1,2", "1", {"base", "webcore", "webdocs", "tools"}},
    };
    // The cases share one package, so each answer must also clear what the previous one selected:
    // after "2", the answer "1" must no longer give tools.
    for (const Case& check : cases) {
        answer(package.children(), check.topLevel);
        if (check.webScreen) {
            answer(web->children(), check.webScreen);
            EXPECT_EQ(web->findChild("webcore")->selected, 0) << "hidden entries are unselected by every answer";
        }
        EXPECT_THAT(going(), ElementsAreArray(check.going)) << check.topLevel;
    }
}

// Two entries are visible. "12" counts 0 because it is one number out of range, not 1 followed by
// 2, whereas "1 2" counts 2; "a" selects both.
TEST_F(InstalledPackage, AnswersAreWholeEntryNumbers) {
    struct Case {
        const char* answer;
        int count;
    } cases[] = {{"12", 0}, {"0", 0}, {"x", 0}, {"2", 1}, {"1 2", 2}, {"a", 2}};
    for (const Case& check : cases) {
        answer(package.children(), check.answer);
        EXPECT_EQ(selectedCount, check.count) << check.answer;
    }
}

}  // namespace
