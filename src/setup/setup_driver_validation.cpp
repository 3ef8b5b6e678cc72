// The validation of a silent or binaries-only run before any phase.
#include <cstdio>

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

/// Selects the listed sub-components of the component from the script's section of its
/// NickName; a section without a list unselects the component.
void selectSubcomponents(Product* component, InstallInfo* answers) {
    const char* nickname = component->get(PKG_NICKNAME);
    InstallInfo* section = answers->section(nickname);
    if (component->childCount() == 0 || !section) {
        return;
    }
    if (section->listSize(SERVER_LIST) <= 0) {
        setupLog(WARN, "Setup", "No selected module for %s", nickname);
        setupLog(WARN, "Setup", "Skip %s", nickname);
        component->selected = 0;
        return;
    }
    for (int i = 0; i < section->listSize(SERVER_LIST); ++i) {
        if (Product* sub = component->findChild(section->listItem(SERVER_LIST, i))) {
            sub->selected = 1;
        }
    }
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
        serverRoot = answers->getValue(SERVER_ROOT);
        if (refused(checkServerRoot(serverRoot.data()))) {
            r = -1;
        }
    }
    if (r == -1) {
        return -1;
    }
    for (int i = 0; i < answers->listSize(SERVER_LIST); ++i) {
        if (Product* component = package()->findChild(answers->listItem(SERVER_LIST, i))) {
            component->selected = 1;
            selectSubcomponents(component, answers);
        }
    }
    VRString message = checkOverwrite(package()->children());
    if (!message.data()) {
        message = checkDependencies(flatList.get());
    }
    if (refused(message)) {
        return -1;
    }
    if (!answers->getValue(MACHINE_NAME)) {
        fatal("FullMachineName is not specified");
        r = -1;
    }
    const char* user = answers->getValue(KV_USER_ID);
    if (!user) {
        fatal("KelvoraUserID is not specified");
        return -1;
    }
    if (refused(verifyServerUser(user))) {
        return -1;
    }
    const char* group = answers->getValue(KV_GROUP);
    if (!group) {
        fatal("KelvoraGroup is not specified");
        return -1;
    }
    if (refused(verifyServerGroup(user, group))) {
        r = -1;
    }
    if (needsConfigDirectory()) {
        if (!answers->getValue(CONFIG_LDAP_URL)) {
            fatal("ConfigDirectoryLdapURL is not specified");
            return -1;
        }
        char* normalised = rootSuffixUrl(answers->getValue(CONFIG_LDAP_URL));
        answers->setValue(CONFIG_LDAP_URL, normalised);
        freeString(normalised);
        const char* url = answers->getValue(CONFIG_LDAP_URL);
        if (refused(checkLdapUrl(url))) {
            return -1;
        }
        const char* admin = answers->getValue(TG_ADMIN_ID);
        const char* password = answers->getValue(TG_ADMIN_PWD);
        if (!admin) {
            fatal("ConfigDirectoryAdminID is not specified");
            return -1;
        }
        if (!password) {
            fatal("ConfigDirectoryAdminPwd is not specified");
            return -1;
        }
        if (refused(checkLdapBind(url, admin, password))) {
            return -1;
        }
        const char* domain = answers->getValue(DS_ADMIN_DOMAIN);
        if (!domain) {
            fatal("AdminDomain is not specified");
            return -1;
        }
        if (refused(verifyInstallPrivilege(url, admin, password, domain))) {
            return -1;
        }
    }
    if (!needsUserDirectory()) {
        return r;
    }
    const char* userUrl = answers->getValue(UG_LDAP_URL);
    if (!userUrl) {
        fatal("UserDirectoryLdapUrl not specified");
        return -1;
    }
    if (refused(checkLdapUrl(userUrl))) {
        return -1;
    }
    const char* userAdmin = answers->getValue(UG_ADMIN_ID);
    const char* userPassword = answers->getValue(UG_ADMIN_PWD);
    if (!userAdmin) {
        fatal("UserDirectoryAdminID is not specified");
        return -1;
    }
    if (!userPassword) {
        fatal("UserDirectoryAdminPwd is not specified");
        return -1;
    }
    if (refused(checkLdapBind(userUrl, userAdmin, userPassword))) {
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
        VRString message = checkServerRoot(serverRoot.data());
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
