/*
 * Checks how dependency text becomes a list of nicknames with required versions, and how product
 * lists are searched against it. The parsing test covers defaults, duplicates and length limits.
 * The later tests build lists of products in which position, version and selection state decide
 * whether a dependency counts as met, first within one list and then with a second list of
 * installed products as a fallback.
 */
#include <gtest/gtest.h>

#include <string>

#include "installcore/package_keys.h"
#include "installcore/product.h"
#include "package_fixture.h"

using fixture::product;

namespace {

// Joins the entries as "name=version" in list order, so one comparison covers order, spelling and
// values. A null list gives an empty string, which is why the tests check for null separately.
std::string describe(const InstallInfo* list) {
    std::string text;
    for (int i = 0; list && i < list->valueCount(); ++i) {
        const char* name = list->valueNameAt(i);
        text += (i ? " " : "") + std::string(name) + "=" + list->getValue(name);
    }
    return text;
}

}  // namespace

TEST(VersionList, ItemsGiveNicknameAndRequiredVersion) {
    const std::string longName(70, 'n');
    // The first row shows that nicknames match without regard to case: "A/5.0" updates the earlier
    // "a", which keeps its place and spelling. A missing version reads as 4.0, and the first slash
    // is the separator, so "a/b/c" requires version "b/c".
    const struct {
        const char* value;
        std::string expected;
    } cases[] = {
        {"a, b/4.1, A/5.0", "a=5.0 b=4.1"},
        {"web", "web=4.0"},
        {"web/4.1b2,mail/4.05", "web=4.1b2 mail=4.05"},
        {"a/b/c", "a=b/c"},
        {"", ""},
        {" , ", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        auto p = product({{"Dependencies", c.value}});
        auto list = p->getVersionList(PKG_DEPENDENCIES);
        EXPECT_EQ(describe(list.get()), c.expected);
        // Text without a usable item, such as " , ", must give no list at all, not an empty one.
        EXPECT_EQ(list == nullptr, c.expected.empty());
    }
    // A nickname of 70 characters is cut to 59, while the version after the slash survives.
    auto longItem = product({{"ApplyTo", (longName + "/4.1").c_str()}});
    EXPECT_EQ(describe(longItem->getVersionList(PKG_APPLYTO).get()), std::string(59, 'n') + "=4.1");
    EXPECT_EQ(product({})->getVersionList(PKG_DEPENDENCIES), nullptr);
    EXPECT_EQ(Product().getVersionList(PKG_DEPENDENCIES), nullptr);
}

TEST(DependencyCheck, IndexWithVersionLooksAtTheFirstEntryOfANickname) {
    fixture::Products products;
    ProductList list;
    list.push(products.add("mail", "", "4.0"));
    list.push(products.add("web", "", "4.1"));
    list.push(products.add("web", "", "4.5"));

    EXPECT_EQ(list.indexWithVersion("web", "4.1"), 1);
    EXPECT_EQ(list.indexWithVersion("WEB", "4.0"), 1);
    // The entry at index 2 has 4.5 and would do, but the search stops at the first "web", whose
    // 4.1 is too low for 4.2.
    EXPECT_EQ(list.indexWithVersion("web", "4.2"), -1);
    EXPECT_EQ(list.indexWithVersion("news", "4.0"), -1);
    EXPECT_EQ(list.indexWithVersion(nullptr, "4.0"), -1);
}

TEST(DependencyCheck, FirstUnmetDependencyTellsMissingFromUnselected) {
    fixture::Products products;
    ProductList list;
    Product* old = products.add("old", "", "4.1");
    Product* failed = products.add("failed");
    Product* chosen = products.add("chosen");
    Product* hidden = products.add("hidden");
    Product* idle = products.add("idle");
    for (Product* p : {old, failed, chosen, hidden, idle}) {
        list.push(p);
    }
    // Each flag sets up one way to be met: failed, selected, or invisible to the user. Product
    // idle has none of them and is the one that yields -2.
    failed->failed = 1;
    chosen->selected = 1;
    old->selected = 1;
    hidden->set(PKG_VISIBLE, "False");

    // A result of -1 means absent or too old, as for old/4.2 against 4.1; -2 means present but not
    // chosen. The first unmet item in the text wins: "failed, idle, absent" passes failed and
    // stops at idle.
    const struct {
        const char* dependencies;
        int result;
        const char* nickname;
    } cases[] = {
        {"", 0, ""},
        {"absent", -1, "absent"},
        {"old/4.2", -1, "old"},
        {"old/4.1, failed, chosen, hidden", 0, ""},
        {"failed, idle, absent", -2, "idle"},
        {"chosen, absent, idle", -1, "absent"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dependencies);
        Product* p = products.add("p", c.dependencies);
        VRString dependency;
        EXPECT_EQ(list.firstUnmetDependency(p, dependency), c.result);
        // The nickname's data may be null when nothing is unmet, and EXPECT_STREQ tells null from
        // "", so null is mapped to an empty string.
        EXPECT_STREQ(dependency.data() ? dependency.data() : "", c.nickname);
    }
}

TEST(DependencyCheck, UnmetEarlierDependencyAlsoAsksASecondList) {
    fixture::Products products;
    ProductList list;
    ProductList installed;
    list.push(products.add("x", "", "4.1"));
    Product* p = products.add("p", "x/4.0, y, z/4.5");
    list.push(p);
    list.push(products.add("later"));
    installed.push(products.add("y", "", "4.0"));
    installed.push(products.add("z", "", "4.2"));

    // x is met by the list itself and y by installed, but z is installed as 4.2 and 4.5 is needed.
    // Without the second list the search already stops at y.
    EXPECT_STREQ(list.unmetEarlierDependency(p, &installed).data(), "z");
    EXPECT_STREQ(list.unmetEarlierDependency(p, nullptr).data(), "y");
    installed.at(1)->set(PKG_VERSION, "4.5");
    EXPECT_EQ(list.unmetEarlierDependency(p, &installed).data(), nullptr);

    Product* q = products.add("q", "later");
    list.push(q);
    Product* r = products.add("r", "later");
    EXPECT_EQ(list.unmetEarlierDependency(q, nullptr).data(), nullptr);
    // Product r is not in the list. Once the entry at index 2 gives up its nickname, no entry
    // carries "later", so that name is reported.
    list.at(2)->set(PKG_NICKNAME, "renamed");
    EXPECT_STREQ(list.unmetEarlierDependency(r, nullptr).data(), "later");
}
