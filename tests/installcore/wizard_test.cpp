// The wizard's run loop over scripted dialogs: forward, back over skipped steps, repeats and chaining.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/dialog.h"
#include "installcore/wizard.h"

namespace {

/// Every step that ran, by name.
std::string trace;

/// A dialog that returns its scripted step results in turn (2 once the script is used up)
/// and may act on the wizard before it returns.
class ScriptedDialog : public Dialog {
public:
    ScriptedDialog(std::string name, std::deque<int> results) : name_(std::move(name)), results_(std::move(results)) {}

    int execute() override {
        // Recorded before the action and the result, so a step that changes the wizard or ends the
        // run still shows in the trace.
        trace += name_;
        if (action) {
            action();
        }
        // A step visited more often than scripted just moves on, so a script needs to list results
        // only up to its last special one.
        if (results_.empty()) {
            return 2;
        }
        int result = results_.front();
        results_.pop_front();
        return result;
    }

    std::function<void()> action;

private:
    std::string name_;
    std::deque<int> results_;
};

struct Steps {
    // The wizard refers to these dialogs by address. unique_ptr keeps the addresses stable while
    // the vector grows, and since members are destroyed in reverse order, the wizard goes before
    // the dialogs.
    std::vector<std::unique_ptr<ScriptedDialog>> dialogs;
    Wizard wizard;

    /// One dialog per script, appended in order; skipped lists the steps with their skip flag set.
    Steps(const std::vector<std::deque<int>>& scripts, const std::vector<int>& skipped) {
        trace.clear();
        for (size_t i = 0; i < scripts.size(); ++i) {
            dialogs.push_back(std::make_unique<ScriptedDialog>(std::string(1, char('A' + i)), scripts[i]));
            dialogs.back()->appendTo(&wizard);
        }
        for (int index : skipped) {
            dialogs[index]->setSkip(1);
        }
    }
};

}  // namespace

// The scripts show the meaning of the step results: 1 goes back, 2 goes on, 3 finishes with 0, 4
// aborts with -1, 5 quits with -2, and 0 or 7 repeats the step.
TEST(Wizard, RunLoopFollowsTheStepResults) {
    struct Case {
        const char* name;
        std::vector<std::deque<int>> scripts;
        // The skip flag matters on the way back, not forward. With steps 1 and 2 skipped, A, B, C
        // and D all run; D's 1 then passes over C and B to A, and the second pass runs all four
        // again, giving ABCDABCD.
        std::vector<int> skipped;
        std::string trace;
        int result;
    } cases[] = {
        {"next through every step finishes", {{2}, {2}, {2}}, {}, "ABC", 0},
        {"finish anywhere ends the run", {{2}, {3}, {2}}, {}, "AB", 0},
        {"abort", {{2}, {4}}, {}, "AB", -1},
        {"quit", {{5}}, {}, "A", -2},
        {"back on step 0 shows step 0 again", {{1, 2}, {2}}, {}, "AAB", 0},
        {"0 and 7 show the same step again", {{0, 7, 2}, {2}}, {}, "AAAB", 0},
        {"back steps over skipped steps to step 0", {{2, 2}, {2}, {2}, {1, 2}}, {1, 2}, "ABCDABCD", 0},
        {"back stops at the step before a skipped one", {{2}, {2, 2}, {2}, {1, 2}}, {2}, "ABCDBCD", 0},
        {"back lands on step 0 even when it is skipped", {{2, 2}, {1, 2}}, {0}, "ABAB", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Steps steps(c.scripts, c.skipped);
        EXPECT_EQ(steps.wizard.start(), c.result);
        EXPECT_EQ(trace, c.trace);
    }
}

TEST(Wizard, NothingToRunIsAnAbort) {
    Wizard wizard;
    EXPECT_EQ(wizard.start(), -1);
    EXPECT_EQ(wizard.resume(), -1);
    Steps steps({{2}, {2}}, {});
    // Index 2 is one past the last of the two steps. No dialog runs, but the index still becomes
    // the current one.
    EXPECT_EQ(steps.wizard.run(2), -1);
    EXPECT_EQ(steps.wizard.current(), 2);
    EXPECT_EQ(steps.wizard.run(-1), -1);
    EXPECT_EQ(trace, "");
}

TEST(Wizard, ResumeRunsFromTheStepAfterTheCurrentOne) {
    // The 3 ends start() after A with step 0 current, so resume() goes on with B and C and does
    // not show A again.
    Steps steps({{3}, {2}, {2}}, {});
    EXPECT_EQ(steps.wizard.start(), 0);
    EXPECT_EQ(steps.wizard.resume(), 0);
    EXPECT_EQ(trace, "ABC");
}

TEST(Wizard, SetNextReplacesTheFollowingSteps) {
    Steps steps({{2}, {2}, {2}, {2}}, {});
    ScriptedDialog chained("X", {2});
    // Runs while B, step 1, is executing: X takes slot 2 in place of C, and D is dropped as well.
    // B's result 2 then leads to X, and the last step is 2 instead of 3.
    steps.dialogs[1]->action = [&] { chained.setAsNext(&steps.wizard); };
    EXPECT_EQ(steps.wizard.start(), 0);
    EXPECT_EQ(trace, "ABX");
    EXPECT_EQ(steps.wizard.last(), 2);
    EXPECT_EQ(chained.owner(), &steps.wizard);
}

TEST(Wizard, TruncateForgetsTheLaterStepsAndTheirAnsweredFlags) {
    Steps steps({{2}, {2}, {2}, {2}, {2}, {2}}, {});
    for (auto& dialog : steps.dialogs) {
        dialog->setAnswered(1);
    }
    // Called from inside step 2, so steps 3 to 5 are dropped. C's result 2 then finds no next
    // step, and the run finishes with 0.
    steps.dialogs[2]->action = [&] { steps.wizard.truncate(); };
    EXPECT_EQ(steps.wizard.start(), 0);
    EXPECT_EQ(trace, "ABC");
    EXPECT_EQ(steps.wizard.last(), 2);
    EXPECT_EQ(steps.wizard.current(), 2);
    // Checked through the test's own list, because the wizard no longer holds the dropped steps.
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(steps.dialogs[i]->answered(), i <= 2 ? 1 : 0) << "step " << i;
    }
}

TEST(Wizard, ResetEmptiesEverySlot) {
    Steps steps({{2}, {2}}, {});
    steps.wizard.reset();
    EXPECT_EQ(steps.wizard.last(), -1);
    EXPECT_EQ(steps.wizard.current(), -1);
    EXPECT_EQ(steps.wizard.step(0), nullptr);
    EXPECT_EQ(steps.wizard.start(), -1);
}

TEST(Wizard, A121stStepIsRefused) {
    Wizard wizard;
    ScriptedDialog dialog("A", {});
    // The same dialog fills all the slots, so the address in the last slot shows whether the extra
    // one overwrote it.
    for (int i = 0; i < Wizard::kMaxSteps; ++i) {
        wizard.append(&dialog);
    }
    ScriptedDialog extra("X", {});
    wizard.append(&extra);
    EXPECT_EQ(wizard.last(), Wizard::kMaxSteps - 1);
    EXPECT_EQ(wizard.step(Wizard::kMaxSteps - 1), &dialog);
}
