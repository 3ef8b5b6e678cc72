/*
 * Checks the fixed-capacity list of Product pointers: adding, access by index, lookup by nickname
 * and ownership. A list refers to its Products by default, so the tests keep them alive in a
 * fixture::Products holder declared before the list; an owning list frees them itself. push()
 * returns 0 on success and -1 on refusal.
 */
#include <gtest/gtest.h>

#include <string>

#include "foundation/install_log.h"
#include "installcore/product.h"
#include "package_fixture.h"

TEST(ProductList, EntriesStayNullTerminated) {
    fixture::Products products;
    ProductList list;
    // An empty list gives a null array, not an array holding just the terminator, so callers must
    // check before walking it.
    EXPECT_EQ(list.items(), nullptr);
    EXPECT_EQ(list.at(0), nullptr);

    Product* a = products.add("a");
    Product* b = products.add("b");
    // A refused null takes no slot, or it would end the array early for anyone walking it.
    EXPECT_EQ(list.push(nullptr), -1);
    EXPECT_EQ(list.push(a), 0);
    EXPECT_EQ(list.push(b), 0);
    EXPECT_EQ(list.count(), 2);
    EXPECT_EQ(list.items()[0], a);
    EXPECT_EQ(list.items()[1], b);
    EXPECT_EQ(list.items()[2], nullptr);
    EXPECT_EQ(list.at(1), b);
    EXPECT_EQ(list.at(2), nullptr);
    EXPECT_EQ(list.at(-1), nullptr);

    list.clear();
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(list.items(), nullptr);
    EXPECT_STREQ(a->get("NickName"), "a");  // a referring list frees no Product
}

TEST(ProductList, FindComparesNicknamesIgnoringCase) {
    fixture::Products products;
    ProductList list;
    list.push(products.add("base"));
    Product* slapd = products.add("SLAPD");
    list.push(slapd);
    list.push(products.add("slapd"));

    // The first match in insertion order wins, so SLAPD is found even though a later entry matches
    // the case exactly.
    EXPECT_EQ(list.find("slapd"), slapd);
    EXPECT_EQ(list.find("Slapd"), slapd);
    EXPECT_EQ(list.find("web"), nullptr);
    EXPECT_EQ(list.find(nullptr), nullptr);
}

TEST(ProductList, AFullListRefusesTheNextEntryAndSaysSo) {
    testsupport::TempDir dir;
    // The log must be open before the list overflows, because the warning goes there.
    ASSERT_EQ(setupOpenLog(dir.file("setup.log").c_str()), 1);
    fixture::Products products;
    ProductList list;
    for (int i = 0; i < ProductList::kCapacity; ++i) {
        ASSERT_EQ(list.push(products.add(("p" + std::to_string(i)).c_str())), 0);
    }
    Product* extra = products.add("extra");
    EXPECT_EQ(list.push(extra), -1);
    EXPECT_EQ(list.count(), 100);
    // The array needs 101 slots: 100 entries and the terminator.
    EXPECT_EQ(list.items()[100], nullptr);
    // A referring list leaves a refused Product with its owner, still usable.
    EXPECT_STREQ(extra->get("NickName"), "extra");
    EXPECT_NE(testsupport::readFile(dir.file("setup.log"))
                  .find("[Setup] Warning Component extra is left out: a list holds at most 100 components\n"),
              std::string::npos);
}

TEST(ProductList, AnOwningListTakesOverWhatItRefuses) {
    // LeakSanitizer checks that nothing is lost here.
    ProductList owning(ProductList::Ownership::Owning);
    // The bound is inclusive, so 101 Products are pushed and the last is refused. release() has
    // given up its pointer, so the list has to free that one as well.
    for (int i = 0; i <= ProductList::kCapacity; ++i) {
        owning.push(fixture::product({{"NickName", "p"}}).release());
    }
    EXPECT_EQ(owning.count(), 100);
}
