/*
 * Checks the two waits that look again and again until an entry shows up or is gone. The table
 * sets the expected result beside the number of pauses, which are counted instead of slept, so
 * cases that would take 25 seconds end at once.
 */
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "config_tree_support.h"
#include "directory/config_tree_waits.h"
#include "directory_server.h"

namespace {

using dirtest::CountedPauses;
using dirtest::facts;

class WaitTest : public ::testing::Test {
protected:
    dirtest::ServerView server;
    dirtest::TestSubtree subtree{server, facts().configSuffix, "Waits", {{"description", "Shown"}}};
    std::unique_ptr<LdapSession> session = dirtest::openRootSession();
    std::string missing = subtree.below("cn=never");
};

TEST_F(WaitTest, TriesFiveTimesWithAPauseOfFiveSecondsAfterEachFailure) {
    const struct {
        const char* name;
        bool untilGone;
        std::string dn;
        // Null waits for the entry alone; otherwise its description must hold the value too.
        const char* value;
        int result;
        int pauses;
    } cases[] = {
        {"visible: there", false, subtree.dn(), nullptr, 1, 0},
        {"visible: never created", false, missing, nullptr, 0, 5},
        {"visible: value in another case", false, subtree.dn(), "SHOWN", 1, 0},
        {"visible: value never written", false, subtree.dn(), "Hidden", 0, 5},
        {"gone: never there", true, missing, nullptr, 1, 0},
        {"gone: still there", true, subtree.dn(), nullptr, 0, 5},
    };
    for (const auto& c : cases) {
        // A new counter for each case starts again at zero.
        CountedPauses pauses;
        int result = c.untilGone
                         ? waitUntilGone(session.get(), c.dn.c_str())
                         : waitUntilVisible(session.get(), c.dn.c_str(), c.value ? "description" : nullptr, c.value);
        EXPECT_EQ(result, c.result) << c.name;
        EXPECT_EQ(pauses.count(), c.pauses) << c.name;
        // A failed wait pauses after the fifth attempt as well, which makes 5 pauses and 25
        // seconds; success at the first look makes none.
        EXPECT_EQ(pauses.seconds(), 5 * c.pauses) << c.name;
    }
}

// A null session or DN counts as success, even for an entry that was never created, so callers
// need no check of their own.
TEST_F(WaitTest, NothingToWaitForSucceedsAtOnce) {
    CountedPauses pauses;
    EXPECT_EQ(waitUntilVisible(nullptr, missing.c_str(), nullptr, nullptr), 1);
    EXPECT_EQ(waitUntilVisible(session.get(), nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(waitUntilGone(session.get(), nullptr), 1);
    EXPECT_EQ(pauses.count(), 0);
}

}  // namespace
