/*
 * Checks the three ways one Product is measured against another: compareVersion, compareSecurity
 * and isIdentical. The tests build both sides from short key lists and walk a table of expected
 * results, always asking from the side of the new component about the installed one. isIdentical
 * combines version, security level, build number and revision, while the static _needSecurity
 * switch decides whether the security level counts at all.
 */
#include <gtest/gtest.h>

#include <string>

#include "installcore/product.h"
#include "package_fixture.h"

using fixture::Keys;
using fixture::product;

namespace {

// Reduces a result to -1, 0 or 1, since the size of a difference is not part of what is checked: 7
// gives 1 - 0 = 1, and -3 gives 0 - 1 = -1.
int sign(int value) {
    return (value > 0) - (value < 0);
}

}  // namespace

TEST(ProductComparison, VersionAgainstTheInstalledCopy) {
    // A newer version gives 1, but -1 when the installed one lies below Compatible: 4.5 with
    // Compatible 4.2 over 4.1. An older version gives -2, and 4.1b2 ranks before 4.1. Equal
    // versions, such as 4.1 and 4.10, fall through to the build number unless buildCheck is 0.
    // Build 99.1 ranks below 00.1, so the leading pair is not compared as a plain number. A
    // missing Version counts as 4.0, as the last row shows.
    const struct {
        Keys mine;
        Keys installed;
        int buildCheck;
        int expected;
    } cases[] = {
        {{{"Version", "4.1"}}, {{"Version", "4.0"}}, 1, 1},
        {{{"Version", "4.5"}, {"Compatible", "4.1"}}, {{"Version", "4.1"}}, 1, 1},
        {{{"Version", "4.5"}, {"Compatible", "4.2"}}, {{"Version", "4.1"}}, 1, -1},
        {{{"Version", "4.1"}}, {}, 0, 1},
        {{{"Version", "4.0"}}, {{"Version", "4.1"}}, 1, -2},
        {{{"Version", "4.1b2"}}, {{"Version", "4.1"}}, 1, -2},
        {{{"Version", "4.1"}, {"BuildNumber", "02.0315"}}, {{"Version", "4.10"}, {"BuildNumber", "01.0101"}}, 1, 1},
        {{{"Version", "4.1"}, {"BuildNumber", "02.0315"}}, {{"Version", "4.1"}, {"BuildNumber", "01.0101"}}, 0, 0},
        {{{"Version", "4.1"}, {"BuildNumber", "99.1"}}, {{"Version", "4.1"}, {"BuildNumber", "00.1"}}, 1, -1},
        {{{"BuildNumber", "02.5"}}, {{"Version", "4.0"}, {"BuildNumber", "02.5"}}, 1, 0},
    };
    for (const auto& c : cases) {
        auto mine = product(c.mine);
        auto installed = product(c.installed);
        int result = mine->compareVersion(installed.get(), c.buildCheck);
        // -2 (older) exactly; build-number results by their sign.
        EXPECT_EQ(c.expected == -2 ? result : sign(result), c.expected) << "case " << (&c - cases);
    }
}

TEST(ProductComparison, SecurityLevelsAndTheirSwitch) {
    // Levels are compared without regard to case. An absent level ranks below export and equals
    // "{none}".
    const struct {
        const char* mine;
        const char* other;
        int sign;
    } cases[] = {
        {"domestic", "export", 1},
        {"export", "domestic", -1},
        {"Export", "EXPORT", 0},
        {nullptr, "export", -1},
        {"export", nullptr, 1},
        {nullptr, "{none}", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mine ? c.mine : "(absent)") + " vs " + (c.other ? c.other : "(absent)"));
        auto mine = product(c.mine ? Keys{{"Security", c.mine}} : Keys{});
        auto other = product(c.other ? Keys{{"Security", c.other}} : Keys{});
        EXPECT_EQ(sign(mine->compareSecurity(other.get())), c.sign);
    }

    // Set after the table, whose rows need the levels to count. With 0, export and domestic
    // compare as equal.
    Product::_needSecurity = 0;
    auto low = product({{"Security", "export"}});
    auto high = product({{"Security", "domestic"}});
    EXPECT_EQ(low->compareSecurity(high.get()), 0);
}

TEST(ProductComparison, IdentityNeedsVersionSecurityBuildAndRevision) {
    const Keys installedKeys = {
        {"Version", "4.1"}, {"Security", "domestic"}, {"BuildNumber", "01.0315"}, {"Revision", "a"}};
    const struct {
        const char* label;
        const char* key;
        const char* value;
        int identical;
    } cases[] = {
        {"same", nullptr, nullptr, 1},
        {"4.10 is 4.1", "Version", "4.10", 1},
        {"revision case", "Revision", "A", 1},
        {"version", "Version", "4.2", 0},
        {"security", "Security", "export", 0},
        {"build", "BuildNumber", "01.0316", 0},
        {"revision", "Revision", "b", 0},
    };
    auto installed = product(installedKeys);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto mine = product(installedKeys);
        // The first row has no key and so compares an unchanged copy; the others replace a single
        // value, which makes that value the sole cause of the result.
        if (c.key) {
            mine->set(c.key, c.value);
        }
        EXPECT_EQ(mine->isIdentical(installed.get()), c.identical);
        // The build number counts whatever the build check of compareVersion says.
        if (c.key && std::string(c.key) == "BuildNumber") {
            // Build 01.0316 against 01.0315 is a tie here because buildCheck is 0, yet the same
            // pair is not identical above.
            EXPECT_EQ(mine->compareVersion(installed.get(), 0), 0);
        }
    }

    // Absent revisions count as "0"; two absent build numbers are not equal.
    auto bare = product({{"BuildNumber", "01.1"}});
    // bare also lacks a Version, so this match relies on the 4.0 default as well as on the
    // revision default.
    auto zero = product({{"BuildNumber", "01.1"}, {"Revision", "0"}, {"Version", "4.0"}});
    EXPECT_EQ(bare->isIdentical(zero.get()), 1);
    EXPECT_EQ(product({})->isIdentical(product({}).get()), 0);

    // The same export against domestic pair that gave 0 in the table is identical once levels are
    // ignored.
    Product::_needSecurity = 0;
    auto other = product(installedKeys);
    other->set("Security", "export");
    EXPECT_EQ(other->isIdentical(installed.get()), 1);
}
