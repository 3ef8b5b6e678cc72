/*
 * Checks that a component list is ordered with dependencies before the entries that need them, and
 * how many steps this takes. ListFromText turns a short text into a list, order() rearranges it in
 * place, and the result is compared by nickname or tested with dependenciesComeFirst. Runs in
 * which order() may end the program take place in a child process, so the exit code and output can
 * be examined without ending the tests.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/ascii.h"
#include "installcore/component_order.h"
#include "installcore/file_names.h"
#include "installcore/package_keys.h"
#include "installcore/product.h"
#include "package_fixture.h"
#include "support/child_process.h"

namespace {

/// "a:b,c d e:a" -> a list of a (depends on b and c), d, e (depends on a).
struct ListFromText {
    // Members are destroyed in reverse order, so the list goes before the products whose entries
    // it was given.
    fixture::Products products;
    ProductList list;

    explicit ListFromText(const std::string& text) {
        std::istringstream words(text);
        std::string word;
        while (words >> word) {
            size_t colon = word.find(':');
            // Without a colon the position is npos, and substr(0, npos) takes the whole word as
            // the nickname.
            std::string nickname = word.substr(0, colon);
            std::string dependencies = colon == std::string::npos ? "" : word.substr(colon + 1);
            list.push(products.add(nickname.c_str(), dependencies.c_str()));
        }
    }
};

/// Whether every entry stands after the entries it depends on.
bool dependenciesComeFirst(ProductList& list) {
    for (int i = 0; i < list.count(); ++i) {
        auto dependencies = list.at(i)->getVersionList(PKG_DEPENDENCIES);
        for (int d = 0; dependencies && d < dependencies->valueCount(); ++d) {
            // Starts at i itself, not i + 1, so an entry that depends on itself also counts as out
            // of order. A dependency that is nowhere in the list is ignored.
            for (int j = i; j < list.count(); ++j) {
                if (asciiEqualsIgnoreCase(list.at(j)->get(PKG_NICKNAME), dependencies->valueNameAt(d))) {
                    return false;
                }
            }
        }
    }
    return true;
}

}  // namespace

// Rows without a dependency on a listed entry take one step per entry: 5, 2 and 1. The others take
// more, such as 4 for the three entries of "A:B C B". The webserver row has no dependencies, so
// its new order comes from the names alone.
TEST(ComponentOrder, OrderingsOfSmallLists) {
    const struct {
        const char* input;
        const char* output;
        int steps;
    } cases[] = {
        {"A:B C B", "B C A", 4},
        {"webserver x mail SLAPD base", "base SLAPD mail webserver x", 5},
        {"base:x x", "x base", 3},
        {"a:b,c b c", "c b a", 5},
        {"a:b b:c c", "c b a", 6},
        {"a:zzz b", "a b", 2},
        {"a:B/4.1 b", "b a", 3},
        {"solo", "solo", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        ListFromText given(c.input);
        // Taken before the call, so that the difference counts this list's steps only.
        int before = orderingSteps;
        given.list.order();
        EXPECT_EQ(fixture::nicknames(given.list), c.output);
        EXPECT_EQ(orderingSteps - before, c.steps);
    }
}

TEST(ComponentOrder, EmptyListsTakeNoStep) {
    ProductList empty;
    empty.order();
    Product* none[] = {nullptr};
    EXPECT_EQ(orderByDependencies(none), 0);
    EXPECT_EQ(orderingSteps, 0);
}

// The inputs cover an entry that needs itself, cycles of two and three, and a cycle that the first
// entry is not part of.
TEST(ComponentOrder, DependencyCycleEndsTheProgramWithError) {
    for (const char* input : {"a:a", "a:b b:a", "x a:b b:c c:a y", "p q:r r:q"}) {
        SCOPED_TRACE(input);
        ListFromText given(input);
        testsupport::ChildResult result = testsupport::runInChild([&] {
            given.list.order();
            // Reached only if order() returns; the exit code 1 expected below therefore shows that
            // the program ended inside it.
            return 0;
        });
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.out, "ERROR\n");
    }
}

TEST(ComponentOrder, LongestAcyclicChainsAtTheListLimitOrder) {
    // Each entry depends on the next (or on every later one): the most steps an acyclic list takes.
    for (bool dense : {false, true}) {
        SCOPED_TRACE(dense ? "dense" : "chain");
        std::string input;
        for (int i = 0; i < ProductList::kCapacity; ++i) {
            input += "p" + std::to_string(i) + ":";
            // The chain stops at i + 2, giving one dependency: "p0:p1, p1:p2, ". The dense form
            // names every later entry. In both, the limit kCapacity leaves the last entry without
            // a dependency.
            for (int j = i + 1; j < (dense ? ProductList::kCapacity : std::min(i + 2, ProductList::kCapacity)); ++j) {
                input += "p" + std::to_string(j) + ",";
            }
            input += " ";
        }
        ListFromText given(input);
        testsupport::ChildResult result = testsupport::runInChild([&] {
            given.list.order();
            // Failure returns 2 because 1 is the exit code of a reported cycle, which keeps the
            // two apart. The entry without dependencies has to come first, as every other one
            // needs something.
            return dependenciesComeFirst(given.list) && given.list.at(0) == given.list.find("p99") ? 0 : 2;
        });
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_EQ(result.out, "");
    }
}

TEST(ComponentOrder, FortyComponentPackageOrdersAtLoad) {
    // Both lists the programs order at load: 80 entries, every component
    // depending on the one listed after it.
    fixture::PackageTree tree;
    const int kComponents = 40;
    std::string setupInf = "Components   ";
    std::string sections;
    for (int i = 0; i < kComponents; ++i) {
        std::string nickname = "c" + std::to_string(i);
        setupInf += (i ? ", " : "") + nickname;
        sections += "[" + nickname + "]\nComponentInfoFile   " + nickname + ".inf\n";
        // c0 needs c1, c1 needs c2 and so on, while c39 needs nothing. Only the full reverse of
        // the listed order is valid, which is why c39 is expected first.
        std::string next = i + 1 < kComponents ? "Dependencies   c" + std::to_string(i + 1) + "\n" : "";
        tree.write(nickname + ".inf", "Archive   " + nickname + ".zip\n" + next);
    }
    tree.write("setup.inf", setupInf + "\n" + sections);

    Product package;
    ASSERT_EQ(package.loadPackage(tree.path().c_str(), KELVORA_INF), 0);
    ProductList flat;
    testsupport::ChildResult result = testsupport::runInChild([&] {
        package.children()->order();
        package.collectLeaves(&flat);
        // The flat list is ordered separately from the children, so both results are checked
        // below.
        flat.order();
        bool ordered = dependenciesComeFirst(*package.children()) && dependenciesComeFirst(flat) &&
                       package.child(0) == package.findChild("c39") && flat.count() == kComponents;
        return ordered && orderingSteps > 50 ? 0 : 2;
    });
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, "");
}
