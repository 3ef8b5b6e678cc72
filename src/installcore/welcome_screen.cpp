// The texts of setup's welcome screen.
#include <string>
#include <utility>

#include "dialogs/dialog.h"
#include "foundation/ascii.h"
#include "foundation/install_info.h"
#include "foundation/message_table.h"
#include "installcore/directory_screens.h"
#include "installcore/screen_answers.h"

// Chooses between two sets of three messages by one recorded answer: when QenzUmbrix is "true" in
// any letter case, the prompt is taken from qenz_dialog_welcome_prompt, otherwise from
// dialog_welcome_prompt.
int welcomeSetup(Dialog* dialog) {
    InstallInfo* answers = answersOf(dialog);
    // A dialog without answers gets the unprefixed texts; the pointer is tested first because
    // getValue is called through it.
    bool configures = answers && asciiEqualsIgnoreCase(answers->getValue("QenzUmbrix"), "true");
    const char* prefix = configures ? "qenz_" : "";
    for (auto [suffix, set] : {std::pair{"dialog_welcome_text", &Dialog::setText},
                               std::pair{"dialog_welcome_text2", &Dialog::setText2},
                               std::pair{"dialog_welcome_prompt", &Dialog::setPrompt}}) {
        (dialog->*set)(getMessage((std::string(prefix) + suffix).c_str()).data());
    }
    return 0;
}
