// The validation of a silent or binaries-only run before any phase.
#include <cstdio>
#include <memory>

#include "foundation/install_info.h"
#include "foundation/install_log.h"
#include "foundation/ldap_url_text.h"
#include "foundation/library_memory.h"
#include "installcore/answer_keys.h"
#include "installcore/package_keys.h"
#include "setup/installer_session.h"
#include "setup/setup_defaults.h"

namespace {

void fatal(const char* message) {
    setupLog(FATAL, "Setup", "%s", message);
}

/// Logs a check's message; true when there was one.
bool refused(const VRString& message) {
    if (!message.data()) {
        return false;
    }
    fatal(message.data());
    return true;
}

/// A binaries-only run prints its messages: its screen has ended.
void show(const char* message) {
    printf("%s\n", message);
    fflush(stdout);
}

/// Logs that the script's list names a component that the package, or the component
/// owning the list, does not have.
void refuseUnknownComponent(const char* name, const char* owner) {
    setupLog(FATAL, "Setup", "Components%s%s names %s, which is not a component of %s.", owner ? " of " : "",
             owner ? owner : "", name, owner ? owner : "this package");
}

bool selectSubcomponents(Product* component, InstallInfo* answers);

/// Selects the components that the list (the script's, or a component's section) names
/// below owner and, given the script's answers, their own listed sub-components. False
/// after a name that owner does not have was logged: nothing of such a script is installed.
bool selectNamed(Product* owner, InstallInfo* list, const char* ownerName, InstallInfo* answers) {
    for (int i = 0; i < list->listSize(SERVER_LIST); ++i) {
        const char* name = list->listItem(SERVER_LIST, i);
        Product* named = owner->findChild(name);
        if (!named) {
            refuseUnknownComponent(name, ownerName);
            return false;
        }
        named->selected = 1;
        if (answers && !selectSubcomponents(named, answers)) {
            return false;
        }
    }
    return true;
}

/// Selects the listed sub-components of the component from the script's section of its
/// NickName; a section without a list unselects the component. False after a listed name
/// that is no sub-component of it was logged.
bool selectSubcomponents(Product* component, InstallInfo* answers) {
    const char* nickname = component->get(PKG_NICKNAME);
    std::unique_ptr<InstallInfo> section(answers->section(nickname));
    if (component->childCount() == 0 || !section) {
        return true;
    }
    if (section->listSize(SERVER_LIST) <= 0) {
        setupLog(WARN, "Setup", "No selected module for %s", nickname);
        setupLog(WARN, "Setup", "Skip %s", nickname);
        component->selected = 0;
        return true;
    }
    return selectNamed(component, section.get(), nickname, nullptr);
}

/// The script's value of the key; NULL after logging that it is missing.
const char* required(InstallInfo* answers, const char* key, const char* missing) {
    const char* value = answers->getValue(key);
    if (!value) {
        fatal(missing);
    }
    return value;
}

/// A key of the script and what is logged when it is missing.
struct RequiredKey {
    const char* key;
    const char* missing;
};

/// The script names the directory's URL, administrator and password, and they bind.
bool canBind(Installer& run, RequiredKey url, RequiredKey admin, RequiredKey password) {
    const char* urlValue = required(run.answers, url.key, url.missing);
    if (!urlValue || refused(run.checkLdapUrl(urlValue))) {
        return false;
    }
    const char* adminValue = required(run.answers, admin.key, admin.missing);
    const char* passwordValue = adminValue ? required(run.answers, password.key, password.missing) : nullptr;
    return passwordValue && !refused(run.checkLdapBind(urlValue, adminValue, passwordValue));
}

}  // namespace

int Installer::checkSilentAnswers() {
    int r = 0;
    if (package()->childCount() == 0) {
        fatal("Either setup.inf is missing or no installable components found");
        r = -1;
    }
    if (answers->listSize(SERVER_LIST) <= 0) {
        fatal("No components are specified to be installed.");
        r = -1;
    }
    if (!answers->getValue(SERVER_ROOT)) {
        fatal("ServerRoot is not specified.");
        r = -1;
    } else {
        // The check replaces serverRoot by its absolute form: it gets a copy of the text.
        VRString typed(answers->getValue(SERVER_ROOT));
        serverRoot = typed;
        if (refused(checkServerRoot(typed.data()))) {
            r = -1;
        }
    }
    if (r == -1) {
        return -1;
    }
    if (!selectNamed(package(), answers, nullptr, answers)) {
        return -1;
    }
    VRString message = checkOverwrite(package()->children());
    if (!message.data()) {
        message = checkDependencies(flatList.get());
    }
    if (!message.data()) {
        message = checkDestinations();
    }
    if (refused(message)) {
        return -1;
    }
    if (!required(answers, MACHINE_NAME, "FullMachineName is not specified")) {
        r = -1;
    }
    const char* user = required(answers, KV_USER_ID, "KelvoraUserID is not specified");
    if (!user || refused(verifyServerUser(user))) {
        return -1;
    }
    const char* group = required(answers, KV_GROUP, "KelvoraGroup is not specified");
    if (!group) {
        return -1;
    }
    if (refused(verifyServerGroup(user, group))) {
        r = -1;
    }
    if (needsConfigDirectory()) {
        if (const char* url = answers->getValue(CONFIG_LDAP_URL)) {
            char* normalised = rootSuffixUrl(url);
            answers->setValue(CONFIG_LDAP_URL, normalised);
            freeString(normalised);
        }
        if (!canBind(*this, {CONFIG_LDAP_URL, "ConfigDirectoryLdapURL is not specified"},
                     {TG_ADMIN_ID, "ConfigDirectoryAdminID is not specified"},
                     {TG_ADMIN_PWD, "ConfigDirectoryAdminPwd is not specified"})) {
            return -1;
        }
        const char* domain = required(answers, DS_ADMIN_DOMAIN, "AdminDomain is not specified");
        if (!domain || refused(verifyInstallPrivilege(answers->getValue(CONFIG_LDAP_URL), answers->getValue(TG_ADMIN_ID),
                                                      answers->getValue(TG_ADMIN_PWD), domain))) {
            return -1;
        }
    }
    if (!needsUserDirectory()) {
        return r;
    }
    if (!canBind(*this, {UG_LDAP_URL, "UserDirectoryLdapUrl not specified"},
                 {UG_ADMIN_ID, "UserDirectoryAdminID is not specified"},
                 {UG_ADMIN_PWD, "UserDirectoryAdminPwd is not specified"})) {
        return -1;
    }
    return r;
}

int Installer::checkBinaryInstall() {
    int r = 0;
    if (package()->childCount() == 0) {
        show("Nothing to install. Quit");
        r = -1;
    }
    if (!serverRoot.data()) {
        show("Please specify the install location");
        r = -1;
    } else {
        VRString typed(serverRoot);
        VRString message = checkServerRoot(typed.data());
        if (message.data()) {
            show(message.data());
            r = -1;
        }
    }
    if (r == 0) {
        answers->setValue(SERVER_ROOT, serverRoot);
        package()->selectAll();
        VRString message = checkOverwrite(package()->children());
        if (!message.data()) {
            message = checkDependencies(flatList.get());
        }
        if (message.data()) {
            show(message.data());
            r = -1;
        }
    }
    return r;
}
