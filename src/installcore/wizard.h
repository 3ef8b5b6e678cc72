// Wizard: the sequencer that runs the screens of setup and uninstall as a table of steps.
#pragma once

#include "dialogs/dialog_manager.h"

/// Holds up to 120 steps; the dialogs belong to the programs and are never deleted here.
/// The next callbacks grow the table through setNext and append as the answers decide the path.
class Wizard : public DialogManager {
public:
    static constexpr int kMaxSteps = 120;

    Wizard();
    ~Wizard() override;

    /// Runs from the first step: 0 finished, -1 aborted or no step, -2 quit.
    int start() override;
    /// Runs from the step after the current one.
    int resume() override;
    void reset() override;
    /// A dialog that would be the 121st step is refused, with a log line.
    void setNext(Dialog* dialog) override;
    void append(Dialog* dialog) override;
    void truncate() override;
    /// The program's session (a SetupSession).
    void setUserData(void* data) override { userData_ = data; }
    void* userData() override { return userData_; }

    /// The run loop from the given step.
    int run(int first);

    int current() const { return current_; }
    int last() const { return last_; }
    /// The dialog of a step; NULL outside the table or for an empty slot.
    Dialog* step(int index) const;

private:
    bool place(int index, Dialog* dialog);

    Dialog* steps_[kMaxSteps] = {};
    int current_ = -1;
    int last_ = -1;
    void* userData_ = nullptr;
};
