/*
 * Helpers between dialogs and the wizard that owns them: they interpret yes/no answers, reach the
 * wizard's data, preset defaults and raise alerts. The lookups start from the dialog's owner, and
 * give null for a dialog that has none.
 */
#include "installcore/screen_answers.h"

#include <cstdlib>
#include <string>

#include "dialogs/dialog.h"
#include "dialogs/dialog_alert.h"
#include "dialogs/dialog_manager.h"
#include "foundation/ascii.h"
#include "foundation/charset.h"
#include "foundation/install_info.h"
#include "installcore/setup_session.h"

int answerIs(const char* answer, const char* word) {
    if (!answer || !*answer || *answer == '\n') {
        return 1;
    }
    bool yes = *answer == 'Y' || *answer == 'y';
    // Anything not starting with Y or y is a no: "maybe" matches "No" but not "Yes".
    return asciiEqualsIgnoreCase(word, yes ? "Yes" : "No") ? 1 : 0;
}

int answerIsNo(const char* answer) {
    return answerIs(answer, "No");
}

int answerIsYes(const char* answer) {
    return answerIs(answer, "Yes");
}

InstallInfo* answersOf(Dialog* dialog) {
    return dialog->owner() ? dialog->owner()->installInfo() : nullptr;
}

SetupSession* sessionOf(Dialog* dialog) {
    // The cast is unchecked, so the owner's user data must be a SetupSession or null.
    return dialog->owner() ? static_cast<SetupSession*>(dialog->owner()->userData()) : nullptr;
}

void presetDefault(Dialog* dialog, const char* key) {
    InstallInfo* answers = answersOf(dialog);
    const char* value = answers ? answers->getValue(key) : nullptr;
    if (!value) {
        return;
    }
    // The converted text belongs to this function and is freed on both paths; an empty one leaves
    // the dialog's present default alone.
    char* converted = toUTF8(value);
    if (converted && *converted) {
        dialog->setDefault(converted);
    }
    free(converted);
}

void showAlert(const char* text) {
    DialogAlert alert(text);
    alert.execute();
}

void showError(const char* message) {
    showAlert((std::string("ERROR: ") + (message ? message : "")).c_str());
}
