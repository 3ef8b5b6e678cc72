/*
 * Walks through a table of dialogs, moving an index forward or back by what each dialog's execute
 * returns. Dialogs are placed with setNext or append, then start or resume hands a first index to
 * run, which loops until a result ends the sequence. The current and last index are shared by
 * these methods, so a callback that changes the table while its dialog executes affects the very
 * next move.
 */
#include "installcore/wizard.h"

#include "dialogs/dialog.h"
#include "foundation/install_log.h"

namespace {

/// Step results of Dialog::execute.
enum StepResult { kBack = 1, kNext = 2, kFinish = 3, kAbort = 4, kQuit = 5 };

}  // namespace

Wizard::Wizard() = default;

Wizard::~Wizard() = default;

int Wizard::start() {
    return last_ < 0 ? -1 : run(0);
}

int Wizard::resume() {
    return last_ < 0 ? -1 : run(current_ + 1);
}

void Wizard::reset() {
    current_ = -1;
    last_ = -1;
    for (Dialog*& slot : steps_) {
        slot = nullptr;
    }
}

// The placed step becomes the last one even when the table was longer, so setNext in mid-table
// cuts off what followed: with current_ 2 and last_ 5 it fills slot 3 and last_ drops to 3.
bool Wizard::place(int index, Dialog* dialog) {
    if (index < 0 || index >= kMaxSteps) {
        setupLog(WARN, "Wizard", "No room for a step after step %d: at most %d steps", index, kMaxSteps);
        return false;
    }
    steps_[index] = dialog;
    last_ = index;
    return true;
}

void Wizard::setNext(Dialog* dialog) {
    place(current_ + 1, dialog);
}

void Wizard::append(Dialog* dialog) {
    place(last_ + 1, dialog);
}

// Dropped slots keep their pointers; lowering last_ is what puts them out of run's reach, and it
// comes after the loop, which needs the old bound.
void Wizard::truncate() {
    for (int i = current_ + 1; i <= last_; ++i) {
        if (steps_[i]) {
            steps_[i]->setAnswered(0);
        }
    }
    last_ = current_;
}

Dialog* Wizard::step(int index) const {
    return index >= 0 && index < kMaxSteps ? steps_[index] : nullptr;
}

int Wizard::run(int first) {
    current_ = first;
    int result = first < 0 || first > last_ || !step(first) ? -1 : 1;
    while (result > 0) {
        Dialog* dialog = step(current_);
        if (!dialog) {
            return -1;
        }
        switch (dialog->execute()) {
        case kNext:
            // last_ is read after execute has returned, so a step appended by this dialog's own
            // callback is still reached.
            if (current_ < last_) {
                ++current_;
            } else {
                result = 0;
            }
            break;
        case kBack:
            if (current_ > 0) {
                --current_;
            }
            // Going back passes over steps that ask to be skipped, but stops at step 0 without
            // asking it: from step 3, with 2 and 1 skipped, it lands on 0.
            while (current_ > 0 && steps_[current_] && steps_[current_]->skip() == 1) {
                --current_;
            }
            break;
        case kFinish:
            result = 0;
            break;
        case kAbort:
            result = -1;
            break;
        case kQuit:
            result = -2;
            break;
        default:
            break;
        }
    }
    return result;
}
