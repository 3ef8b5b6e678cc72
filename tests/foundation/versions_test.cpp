/*
 * Runs tables of string pairs through four comparison functions: product versions, security
 * levels, revisions and build numbers. A test passes its function and table to expectTable, which
 * calls the function once per row and checks only the sign of the result. Null pointers are
 * ordinary inputs here, with a fixed rank in each table.
 */
#include "foundation/versions.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* a;
    const char* b;
    int sign;  ///< -1: a is older (lower), 0: same, 1: a is newer
};

// Reduces a result to -1, 0 or 1, so a comparison may return any magnitude: 7 gives 1 - 0 = 1, and
// -3 gives 0 - 1 = -1.
int sign(int value) {
    return (value > 0) - (value < 0);
}

using Compare = int (*)(const char*, const char*);

void expectTable(Compare compare, const std::initializer_list<Case>& cases) {
    for (const Case& c : cases) {
        EXPECT_EQ(sign(compare(c.a, c.b)), c.sign)
            << (c.a ? c.a : "NULL") << " vs " << (c.b ? c.b : "NULL");
    }
}

}  // namespace

// The digits after the dot rank like a decimal fraction, so 4.5 is above 4.12 and 4.1 equals 4.10.
// A letter suffix ranks below the plain version, and null counts as 4.0.
TEST(Versions, ProductVersions) {
    expectTable(compareVersions, {
        {"4.1", "4.12", -1},
        {"4.5", "4.12", 1},
        {"4.1", "4.10", 0},
        {"4.05", "4.1", -1},
        {"4.2", "4.12", 1},
        {"4.1", "4.1b2", 1},
        {"4.1b2", "4.1", -1},
        {"4.1b2", "4.1B2", 0},
        {"4.1b2", "4.1b3", -1},
        {"4.12a", "4.12", -1},
        {nullptr, "4.0", 0},
        {"4.0", nullptr, 0},
        {nullptr, "4.1", -1},
        {"4.", "4.0", 0},
        // A different major digit or another shape compares as text.
        {"4.0", "5.0", -1},
        {"5.0", "4.2", 1},
        {"10.0", "9.0", -1},
        {"v4.1", "V4.1", 0},
        {"4", "4.0", -1},
    });
}

TEST(Versions, SecurityLevelsSortFirstIsHigher) {
    expectTable(compareSecurityLevels, {
        {"domestic", "export", 1},
        {"export", "domestic", -1},
        {"Export", "export", 0},
        {nullptr, "domestic", -1},
        {"export", nullptr, 1},
        {nullptr, "{NONE}", 0},
    });
}

TEST(Versions, Revisions) {
    expectTable(compareRevisions, {
        {nullptr, "0", 0},
        {"1", nullptr, 1},
        {"a", "B", -1},
        {"Rev2", "rev2", 0},
    });
}

// Two-digit years wrap at 90: 89.1 is newer than 90.1, and 00.1 newer than 99.1.
TEST(Versions, BuildNumbers) {
    expectTable(compareBuildNumbers, {
        {"99.1", "00.1", -1},
        {"00.1", "99.1", 1},
        {"02.5", "02.5", 0},
        {"02.5", "02.6", -1},
        {"01.0315A", "01.0315a", 0},
        {"89.1", "90.1", 1},
        {"100.1", "99.1", -1},
        {"2003.1", "02.1", 1},
        // Without a dot: year 1990, and a reads as newer than b.
        {"abc", "abc", 1},
        {"abc", "90.002", -1},
        {"89.0", "abc", 1},
        {nullptr, nullptr, 1},
        {nullptr, "02.5", -1},
        {"02.5", nullptr, 1},
    });
}
