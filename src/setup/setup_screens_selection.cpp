// The server and console roots, the component selection and the end of the selection.
#include <string>

#include "dialogs/dialog_manager.h"
#include "foundation/host_queries.h"
#include "foundation/install_info.h"
#include "foundation/message_table.h"
#include "installcore/answer_keys.h"
#include "installcore/package_keys.h"
#include "installcore/screen_answers.h"
#include "installcore/selection_screen.h"
#include "installcore/server_root_path.h"
#include "setup/installer_session.h"
#include "setup/setup_defaults.h"
#include "setup/setup_screens.h"

namespace {

// Shown by finishSelectionSetup only when the dependency check has no message of its own.
const char* const kDiskSpaceWarning =
    "Warning:  not enough disk space,  you can either remove unnecessary \n"
    "files on the destination drive and type Yes to continue, or click \n"
    "CTRL-B to go back and select less products to install\n\n";

const char* selectionPrompt(Dialog* dialog) {
    return configuresOnly(answersOf(dialog)) ? "Specify the components you wish to configure"
                                             : "Specify the components you wish to install";
}

/// A selection screen over the list, kept for the run and appended to the wizard.
void appendSelectionScreen(Dialog* dialog, ProductList* list, const char* textKey, const char* parentName) {
    // The wizard goes on using the screen after this call returns, hence keepScreen. Its Next
    // callback is askSelectionNext again, so one function handles the top list and the lists below
    // it.
    Dialog* screen = keepScreen(newSelectionScreen(list, selectionPrompt(dialog), askSelectionNext,
                                                   getMessage(textKey).data(), parentName));
    screen->appendTo(dialog->owner());
}

std::string withoutTrailingSlashes(std::string path) {
    // The size test keeps the root directory itself: "/opt/qenz//" becomes "/opt/qenz", while "/"
    // stays "/" and an empty text stays empty.
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

int setRootTexts(Dialog* dialog, const char* textKey, const char* promptKey) {
    setScreenTexts(dialog, textKey, promptKey, 0, 0);
    presetDefault(dialog, SERVER_ROOT);
    // When only configuring, the root is not asked for, but the preset above is still made.
    if (configuresOnly(answersOf(dialog))) {
        dialog->setSkip(1);
    }
    return 0;
}

}  // namespace

int askServerRootSetup(Dialog* dialog) {
    return setRootTexts(dialog, "dialog_serverroot_text", "dialog_serverroot_prompt");
}

int askClientRootSetup(Dialog* dialog) {
    return setRootTexts(dialog, "dialog_clientroot_text", "dialog_clientroot_prompt");
}

// Returns 0 to show the screen again, 2 to go on to the component selection, and 3 when the
// console components were chosen here and no selection screen follows.
int askServerRootNext(Dialog* dialog) {
    std::string path = withoutTrailingSlashes(dialog->input());
    InstallInfo* answers = answersOf(dialog);
    Installer* run = installerOf(dialog);
    // The accepted root is stored in its resolved form; names compare as the file system's do.
    if (dialog->answered() &&
        judgePlaceAsWritten(path.c_str(), run->startDir.data()).resolved == answers->getValue(SERVER_ROOT)) {
        // Coming back and confirming the same root keeps the screens and selections already behind
        // this one; any other root runs through the whole check again.
        return 2;
    }
    answers->setValue(SERVER_ROOT, path.c_str());
    // Exclusions found for an earlier root must not carry over to the new one, so they are cleared
    // before the check.
    run->clearExcluded();
    VRString message = run->checkServerRoot(path.c_str());
    if (message.data()) {
        showError(message.data());
        return 0;
    }
    if (sameText(answers->getValue(INSTALL_WHICH), INSTALL_CLIENTS)) {
        run->selectConsoleComponents();
        return 3;
    }
    // Screens built for an earlier root are dropped before the new one is appended. The comparison
    // with what is installed comes before the list is put on a screen and depends on the root
    // accepted above.
    dialog->owner()->truncate();
    run->compareWithInstalled();
    appendSelectionScreen(dialog, run->package()->children(), "dialog_selection_text1", nullptr);
    dialog->setAnswered(1);
    return 2;
}

int applySelection(Dialog* dialog, int express) {
    long address = 0;
    // The screen carries its list as an address in a long property. Without the property the
    // address stays 0 and the screen is shown again.
    dialog->propertyLong("Components", &address);
    auto* list = reinterpret_cast<ProductList*>(address);
    if (!list || applySelectionAnswer(dialog, list, express) == 0) {
        return 0;
    }
    Installer* run = installerOf(dialog);
    VRString message = run->checkOverwrite(list);
    // The dependency check runs only when the overwrite check is content, so the user sees one
    // message at a time. A message without text means no objection.
    if (!message.data()) {
        message = run->checkSelectionDependencies(run->flatList.get(), 0);
    }
    if (!message.data()) {
        return 2;
    }
    showError(message.data());
    return 0;
}

int askSelectionNext(Dialog* dialog) {
    // Install type 1 is the Express run; askInstallTypeNext hands the number to the wizard.
    int express = dialog->owner()->installType() == 1;
    int result = applySelection(dialog, express);
    if (result != 2) {
        return result;
    }
    if (express) {
        // An Express run asks no sub-component, end-of-selection or host question.
        dialog->setAnswered(1);
        answersOf(dialog)->setValue(MACHINE_NAME, fullHostName());
        askKVUser.setAsNext(dialog->owner());
        return 2;
    }
    long address = 0;
    dialog->propertyLong("Components", &address);
    auto* list = reinterpret_cast<ProductList*>(address);
    // Only the top list may cut off what follows. If A and B both have sub-components, B's screen
    // already waits behind A's when A is answered, and truncating there would lose it.
    if (list->topLevel()) {
        dialog->owner()->truncate();
    }
    for (int i = 0; i < list->count(); ++i) {
        Product* entry = list->at(i);
        // A selected entry without children needs no question: of three selected entries, one of
        // them childless, two get a screen.
        if (entry->selected && entry->childCount() > 0) {
            appendSelectionScreen(dialog, entry->children(), "dialog_selection_text2", entry->get(PKG_NAME));
        }
    }
    dialog->setAnswered(1);
    finishSelection.appendTo(dialog->owner());
    askHostname.appendTo(dialog->owner());
    return 2;
}

int finishSelectionSetup(Dialog* dialog) {
    Installer* run = installerOf(dialog);
    // Dependencies come first; disk space is looked at only when they raise no message. With
    // neither problem the screen is skipped.
    VRString message = run->checkDependencies(run->flatList.get());
    if (!message.data()) {
        if (run->hasEnoughDiskSpace()) {
            dialog->setSkip(1);
            return 0;
        }
        message = kDiskSpaceWarning;
    }
    dialog->setText(message.data());
    // The screen is one object for the whole run, so a skip set on an earlier pass must be taken
    // back once there is something to show.
    dialog->setSkip(0);
    return 0;
}

int finishSelectionNext(Dialog* dialog) {
    // A skipped screen was never answered, so its typed text must not be judged.
    if (dialog->skip()) {
        return 2;
    }
    // A no leads back with 1; any other answer continues despite the warning.
    return answerIsNo(dialog->typed()) ? 1 : 2;
}
