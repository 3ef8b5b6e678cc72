// The host name and the system user and group the servers run as.
#include <string>

#include "dialogs/dialog_manager.h"
#include "foundation/install_info.h"
#include "installcore/answer_keys.h"
#include "installcore/directory_screens.h"
#include "installcore/screen_answers.h"
#include "setup/installer_session.h"
#include "setup/setup_screens.h"

int askHostNameSetup(Dialog* dialog) {
    // Only the text has a "qenz_" variant here; the prompt is the same for both.
    setScreenTexts(dialog, "dialog_hostname_text", "dialog_hostname_prompt", 1, 0);
    presetDefault(dialog, MACHINE_NAME);
    return 0;
}

int askHostNameNext(Dialog* dialog) {
    std::string host = dialog->input();
    answersOf(dialog)->setValue(MACHINE_NAME, host.c_str());
    // A name without a dot, such as "host1", is accepted with a warning; "host1.lan" passes
    // silently. Neither is asked again.
    if (host.find('.') == std::string::npos) {
        Dialog::print("WARNING: that is not a fully qualified domain name.");
    }
    askKVUser.setAsNext(dialog->owner());
    dialog->setAnswered(1);
    return 2;
}

int askKVUserSetup(Dialog* dialog) {
    setScreenTexts(dialog, "dialog_kvuser_text", "dialog_kvuser_prompt", 0, 0);
    presetDefault(dialog, KV_USER_ID);
    // The package can suppress this question. askKVUserNext then takes the preset user and group
    // without verifying them.
    if (sameText(installerOf(dialog)->package()->get("skipKVUserDialog"), "true")) {
        dialog->setSkip(1);
    }
    return 0;
}

// Asks for the group on the same screen once the user is verified. Returns 0 to ask again, 1 to go
// back, 2 when a directory screen follows and 3 when none does.
int askKVUserNext(Dialog* dialog) {
    std::string user = dialog->input();
    InstallInfo* answers = answersOf(dialog);
    Installer* run = installerOf(dialog);
    const char* groupDefault = answers->getValue(KV_GROUP);
    // Copied into a string of its own, with a missing group as "", because KV_GROUP is set again
    // further down.
    std::string group = groupDefault ? groupDefault : "";
    if (!dialog->skip()) {
        VRString message = run->verifyServerUser(user.c_str());
        if (message.data()) {
            showError(message.data());
            return 0;
        }
        Dialog::print(("System Group [" + group + "]: ").c_str());
        // This second read replaces what typed() returns, so the user name had to be taken
        // beforehand.
        if (!dialog->readInput()) {
            return 1;
        }
        // Enter alone keeps the group offered in the brackets.
        if (*dialog->typed()) {
            group = dialog->typed();
        }
        message = run->verifyServerGroup(user.c_str(), group.c_str());
        if (message.data()) {
            showError(message.data());
            return 0;
        }
    }
    // Stored only after both checks have passed, so a refused user or group never reaches the
    // answers.
    answers->setValue(KV_USER_ID, user.c_str());
    answers->setValue(KV_GROUP, group.c_str());
    int result = 3;
    // The hidden mandatory components are installed whatever was chosen; they count
    // when the directory questions are decided.
    run->flatList->selectHiddenMandatory();
    if (run->needsConfigDirectory()) {
        // Only a recorded directory URL leaves nothing but the administrator to ask.
        const char* url = nullptr;
        bool recorded = run->existingConfigDirectory(&url, nullptr, nullptr) && url;
        (recorded ? askLdapUser : askLdapInfo).setAsNext(dialog->owner());
        result = 2;
    } else {
        // Without a configuration directory, values left by a preset or an earlier pass must not
        // remain in the answers.
        for (const char* key : {CONFIG_LDAP_URL, TG_ADMIN_ID, TG_ADMIN_PWD, DS_ADMIN_DOMAIN}) {
            answers->removeValue(key);
        }
    }
    dialog->setAnswered(1);
    return result;
}
