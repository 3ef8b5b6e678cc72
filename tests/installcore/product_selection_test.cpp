/*
 * Checks how a Product reads its flag keys and how selection spreads through a component tree or a
 * flat ProductList. The products are built in memory from key and value pairs, so no package files
 * are involved. The tests set selected, failed and versionOk directly to create a state, then call
 * a selection method or a query and look at the same fields. Visibility ties the parts together,
 * as it depends on the keys, on the children and on their failed flags.
 */
#include <gtest/gtest.h>

#include "installcore/package_keys.h"
#include "installcore/product.h"
#include "package_fixture.h"

using fixture::addChild;
using fixture::Keys;
using fixture::product;

// The same text goes into all three keys, so each row also shows that a word meant for one key
// does nothing in another: "Patch" gives type 2 but is not true. Only "True", in upper or lower
// case, counts as true; "yes" does not.
TEST(ProductFlags, TypeCheckedAndMandatoryReadTheirKeysIgnoringCase) {
    const struct {
        const char* value;
        int type;
        int isTrue;
    } cases[] = {
        {"Patch", 2, 0}, {"pATCH", 2, 0}, {"Update", 1, 0}, {"UPDATE", 1, 0},
        {"True", 0, 1},  {"TRUE", 0, 1},  {"yes", 0, 0},    {"", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        auto p = product({{"Type", c.value}, {"Checked", c.value}, {"Mandatory", c.value}});
        EXPECT_EQ(p->type(), c.type);
        EXPECT_EQ(p->isChecked(), c.isTrue);
        EXPECT_EQ(p->isMandatory(), c.isTrue);
    }
    auto bare = product({});
    EXPECT_EQ(bare->type(), 0);
    EXPECT_EQ(bare->isChecked(), 0);
    // A product that was never loaded has no keys to read, and get must answer null for it.
    EXPECT_EQ(Product().get(PKG_NAME), nullptr);
}

// A leaf without the key is visible, but once the key is there anything other than True hides it,
// even an empty value.
TEST(ProductFlags, VisibilityOfLeavesFollowsTheVisibleKey) {
    const std::pair<const char*, int> cases[] = {{"True", 1}, {"true", 1}, {"False", 0}, {"yes", 0}, {"", 0}};
    for (const auto& [value, visible] : cases) {
        SCOPED_TRACE(value);
        EXPECT_EQ(product({{"Visible", value}})->isVisible(), visible);
    }
    EXPECT_EQ(product({})->isVisible(), 1);
}

TEST(ProductFlags, ComponentIsVisibleOnlyThroughAVisibleChildThatDidNotFail) {
    auto component = product({{"NickName", "c"}});
    Product* hidden = addChild(*component, {{"Visible", "False"}});
    Product* shown = addChild(*component, {{"Visible", "True"}});
    // The failure takes away the only visible child, which hides the component although it has no
    // Visible key of its own.
    shown->failed = 1;
    EXPECT_EQ(component->isVisible(), 0);
    EXPECT_EQ(component->visibleChildCount(), 0);

    shown->failed = 0;
    EXPECT_EQ(component->isVisible(), 1);
    EXPECT_EQ(component->visibleChildCount(), 1);

    // The component's own False wins, even though a visible child that did not fail is still
    // there.
    component->set(PKG_VISIBLE, "False");
    EXPECT_EQ(component->isVisible(), 0);
    EXPECT_EQ(hidden->isVisible(), 0);
}

// A leaf is selected through its own Checked or Mandatory key. A product with children is selected
// without either, as parent and the package itself show.
TEST(ProductSelection, DefaultsSelectCheckedMandatoryAndEveryParent) {
    Product package;
    Product* checked = addChild(package, {{"NickName", "checked"}, {"Checked", "True"}});
    Product* plain = addChild(package, {{"NickName", "plain"}});
    Product* kept = addChild(package, {{"NickName", "kept"}});
    Product* parent = addChild(package, {{"NickName", "parent"}});
    Product* subChecked = addChild(*parent, {{"Checked", "true"}});
    Product* subMandatory = addChild(*parent, {{"Mandatory", "True"}});
    Product* subPlain = addChild(*parent, {{"Checked", "False"}});
    // Selected beforehand without any key that asks for it, to show that selectDefaults adds to a
    // selection and does not clear it.
    kept->selected = 1;

    package.selectDefaults();
    EXPECT_EQ(package.selected, 1);
    EXPECT_EQ(checked->selected, 1);
    EXPECT_EQ(plain->selected, 0);
    EXPECT_EQ(kept->selected, 1);  // left as it was
    EXPECT_EQ(parent->selected, 1);
    EXPECT_EQ(subChecked->selected, 1);
    EXPECT_EQ(subMandatory->selected, 1);
    EXPECT_EQ(subPlain->selected, 0);
}

TEST(ProductSelection, SelectAllAndUnselectAllReachEveryDescendant) {
    Product package;
    Product* leaf = addChild(package, {{"NickName", "leaf"}});
    Product* parent = addChild(package, {{"NickName", "parent"}});
    Product* sub = addChild(*parent, {{"NickName", "sub"}});

    // The result counts direct children, leaf and parent, and not sub below them. The sum on the
    // next line shows that sub and the package were selected all the same.
    EXPECT_EQ(package.selectAll(), 2);
    EXPECT_EQ(package.selected + leaf->selected + parent->selected + sub->selected, 4);
    // Called on an inner node, it clears that node and what lies below it, and its sibling leaf
    // stays selected.
    EXPECT_EQ(parent->unselectAll(), 1);
    EXPECT_EQ(parent->selected + sub->selected, 0);
    EXPECT_EQ(leaf->selected, 1);
}

TEST(ProductSelection, CollectLeavesGivesTheLeavesInTreeOrder) {
    Product package;
    addChild(package, {{"NickName", "a"}});
    Product* b = addChild(package, {{"NickName", "b"}});
    addChild(*b, {{"NickName", "b1"}});
    addChild(*b, {{"NickName", "b2"}});
    addChild(package, {{"NickName", "c"}});

    ProductList leaves;
    package.collectLeaves(&leaves);
    EXPECT_EQ(fixture::nicknames(leaves), "a b1 b2 c");
    // A collected list does not count as a top level, unlike the children of a loaded package.
    EXPECT_EQ(leaves.topLevel(), 0);

    // A leaf asked for its leaves gives itself.
    ProductList self;
    b->child(0)->collectLeaves(&self);
    EXPECT_EQ(fixture::nicknames(self), "b1");
}

// A nickname may occur more than once in a list. Selecting takes each match whatever its case,
// except the one whose versionOk is 0.
TEST(ListSelection, SelectByNicknameTakesOnlyVersionCompatibleEntries) {
    fixture::Products products;
    ProductList list;
    Product* first = products.add("web");
    Product* second = products.add("WEB");
    Product* refused = products.add("web");
    Product* other = products.add("mail");
    for (Product* p : {first, second, refused, other}) {
        list.push(p);
    }
    refused->versionOk = 0;

    list.select("Web");
    // A null nickname is accepted and changes nothing.
    list.select(nullptr);
    EXPECT_EQ(first->selected + second->selected, 2);
    EXPECT_EQ(refused->selected, 0);
    EXPECT_EQ(other->selected, 0);

    list.unselect("web");
    EXPECT_EQ(first->selected + second->selected, 0);
}

TEST(ListSelection, HiddenMandatoryEntriesAreSelected) {
    // Four conditions must hold together: hidden, mandatory, checked and versionOk. From the third
    // row on, each row breaks one of them and expects no selection.
    const struct {
        Keys keys;
        int versionOk;
        int selected;
    } cases[] = {
        {{{"Visible", "False"}, {"Mandatory", "True"}, {"Checked", "True"}}, 1, 1},
        {{{"Visible", "False"}, {"Mandatory", "true"}, {"Checked", "TRUE"}}, 1, 1},
        {{{"Visible", "False"}, {"Mandatory", "True"}, {"Checked", "True"}}, 0, 0},
        {{{"Visible", "True"}, {"Mandatory", "True"}, {"Checked", "True"}}, 1, 0},
        {{{"Visible", "False"}, {"Mandatory", "True"}}, 1, 0},
        {{{"Visible", "False"}, {"Checked", "True"}}, 1, 0},
    };
    for (const auto& c : cases) {
        auto p = product(c.keys);
        p->versionOk = c.versionOk;
        ProductList list;
        // The list receives a plain pointer while p keeps ownership. p is declared first and so
        // outlives the list.
        list.push(p.get());
        list.selectHiddenMandatory();
        EXPECT_EQ(p->selected, c.selected) << c.keys.size() << " keys, versionOk " << c.versionOk;
    }
}

// The list is walked once from front to back. a selects b and c; c comes later, so it is reached
// already selected and brings in d. b has been passed by then, so its own dependency late stays
// out.
TEST(ListSelection, DependenciesAreSelectedInOnePassInListOrder) {
    fixture::Products products;
    ProductList list;
    Product* late = products.add("late");
    Product* b = products.add("b", "late");
    // The "/4.0" after the nickname is not part of the name that is looked up: b is still found.
    Product* a = products.add("a", "b/4.0, c");
    Product* c = products.add("c", "d");
    Product* d = products.add("d");
    Product* failed = products.add("failed", "e");
    Product* e = products.add("e");
    Product* incompatible = products.add("x");
    Product* wantsX = products.add("wantsx", "x");
    // The push order is what the test is about. With b placed after a, late would be selected as
    // well.
    for (Product* p : {late, b, a, c, d, failed, e, incompatible, wantsX}) {
        list.push(p);
    }
    a->selected = 1;
    failed->selected = 1;
    // A selected entry that failed no longer pulls in what it depends on, so e stays unselected.
    failed->failed = 1;
    wantsX->selected = 1;
    // versionOk blocks a selection made through a dependency too, although wantsx asks for x.
    incompatible->versionOk = 0;

    list.selectDependencies();
    EXPECT_EQ(b->selected, 1);
    EXPECT_EQ(c->selected, 1);
    EXPECT_EQ(d->selected, 1);     // c comes after a
    EXPECT_EQ(late->selected, 0);  // b comes before a: not revisited
    EXPECT_EQ(e->selected, 0);
    EXPECT_EQ(incompatible->selected, 0);
}

TEST(ListSelection, CountsAndNeedsLookAtSelectedEntriesThatDidNotFail) {
    auto ldap = product({{"UseLDAP", "true"}});
    auto users = product({{"UserDirectoryAuth", "True"}});
    auto plain = product({{"UseLDAP", "False"}});
    ProductList list;
    for (Product* p : {ldap.get(), users.get(), plain.get()}) {
        list.push(p);
    }
    EXPECT_EQ(list.countSelected(), 0);
    EXPECT_EQ(list.anyUsesLdap(), 0);

    // plain is selected too but says UseLDAP False, so it adds to the count without raising a
    // need.
    ldap->selected = users->selected = plain->selected = 1;
    EXPECT_EQ(list.countSelected(), 3);
    EXPECT_EQ(list.anyUsesLdap(), 1);
    EXPECT_EQ(list.anyNeedsUserDirectory(), 1);

    // Both entries stay selected; the failed flag alone takes them out of the count and ends both
    // needs.
    ldap->failed = users->failed = 1;
    EXPECT_EQ(list.countSelected(), 1);
    EXPECT_EQ(list.anyUsesLdap(), 0);
    EXPECT_EQ(list.anyNeedsUserDirectory(), 0);
}

TEST(ListSelection, AnyVisibleNotSelectedLooksBelowEveryVisibleEntry) {
    Product package;
    Product* hidden = addChild(package, {{"Visible", "False"}});
    Product* parent = addChild(package, {});
    Product* sub = addChild(*parent, {});
    Product* hiddenSub = addChild(*parent, {{"Visible", "False"}});
    ProductList* top = package.children();
    // The list answers for parent here. The entry hidden is not selected either, but does not
    // matter.
    EXPECT_EQ(top->anyVisibleNotSelected(), 1);

    parent->selected = 1;
    EXPECT_EQ(top->anyVisibleNotSelected(), 1);  // its visible sub-component is not

    sub->selected = 1;
    EXPECT_EQ(top->anyVisibleNotSelected(), 0);  // hidden entries do not count
    EXPECT_EQ(hidden->selected + hiddenSub->selected, 0);

    sub->failed = 1;  // parent is now hidden: only its sub-component's failure is seen
    EXPECT_EQ(top->anyVisibleNotSelected(), 0);
    parent->failed = 1;
    EXPECT_EQ(top->anyVisibleNotSelected(), 0);
    // With its sub-component working again, parent is visible once more. It is selected but still
    // marked failed, and that counts as not selected.
    sub->failed = 0;
    EXPECT_EQ(top->anyVisibleNotSelected(), 1);
}
