// setup's start-up: the package, the answers with their defaults, the run's files, the log,
// the message table and the wizard.
#include <cstdio>
#include <memory>
#include <string>

#include <grp.h>
#include <sys/stat.h>

#include "dialogs/dialog.h"
#include "dialogs/dialog_manager.h"
#include "foundation/ascii.h"
#include "foundation/file_checks.h"
#include "foundation/host_queries.h"
#include "foundation/ldap_url_text.h"
#include "foundation/library_memory.h"
#include "foundation/message_table.h"
#include "foundation/regular_file.h"
#include "foundation/user_queries.h"
#include "installcore/answer_keys.h"
#include "installcore/component_program_flags.h"
#include "setup/installer_session.h"
#include "setup/setup_defaults.h"

namespace {

/// The values that setup hands on in UTF-8.
const char* const kDirectoryKeys[] = {CONFIG_LDAP_URL, DS_ADMIN_DOMAIN, TG_ADMIN_ID, UG_LDAP_URL, UG_ADMIN_ID};

/// The install type a package "MODE" asks for.
const char* installTypeOfMode(const char* packageMode) {
    // A package without MODE is treated like ALLMODES and gets type "2".
    if (!packageMode || asciiEqualsIgnoreCase(packageMode, "ALLMODES")) {
        return DEFAULT_INSTALL_TYPE;
    }
    if (asciiEqualsIgnoreCase(packageMode, "Express")) {
        return EXPRESS_TYPE;
    }
    if (asciiEqualsIgnoreCase(packageMode, "custom")) {
        return CUSTOM_TYPE;
    }
    // Any other word ends here, so an unknown MODE means a typical installation and is no error.
    return TYPICAL_TYPE;
}

// A key that the source lacks leaves the target's value as it was, which lets defaults be layered.
void copyIfHeld(InstallInfo* to, const InstallInfo& from, const char* key) {
    if (const char* value = from.getValue(key)) {
        to->setValue(key, value);
    }
}

std::unique_ptr<InstallInfo> readSilentScript(const char* path) {
    auto script = std::make_unique<InstallInfo>(path);
    if (const char* url = script->getValue(CONFIG_LDAP_URL)) {
        // The returned text belongs to this function and is freed after setValue, so it must not
        // be used past that point.
        char* normalised = rootSuffixUrl(url);
        script->setValue(CONFIG_LDAP_URL, normalised);
        freeString(normalised);
    }
    // Runs after the URL was normalised, so that the stored, normalised form is the one converted.
    for (const char* key : kDirectoryKeys) {
        script->toUTF8(key);
    }
    return script;
}

void fillMessages(Product* package, const VRString& sourceDir) {
    InstallInfo messages;
    if (const char* resource = package->get("resource")) {
        messages.load((sourceDir + "/" + resource).data());
    }
    // Set after the resource file is loaded, so the package's own Vendor and Name replace entries
    // of the same key. Without a resource, these two are all that is passed to the message table.
    for (const char* key : {"Vendor", "Name"}) {
        if (const char* value = package->get(key)) {
            messages.setValue(key, value);
        }
    }
    fillMessageTable(&messages);
}

}  // namespace

const char* defaultServerGroup() {
    // Looked up at run time because the group name differs between systems; the result is a string
    // literal, so the caller frees nothing.
    return getgrnam(DEFAULT_KVGROUP) ? DEFAULT_KVGROUP : "nogroup";
}

// The steps build on each other: the package supplies defaults for the answers, the run's files
// must exist before the log is opened, and the messages are filled before the wizard can show
// them. Each failure returns -1, upon which main skips install() but still removes the run's
// files.
int Installer::init() {
    // Takes write permission for group and others from whatever this process creates later, unless
    // a chmod sets the mode explicitly.
    umask(022);
    int loaded = loadPackage(sourceDir, infFileName.data());
    if (loaded == -1) {
        fprintf(stderr, "ERROR: Information file (setup.inf) not found\n");
        return -1;
    }
    if (loaded != 0) {
        fprintf(stderr, "ERROR: Failed to retrieve product information file\n");
        return -1;
    }
    // Silent and binaries-only runs write to standard output, which may be no terminal.
    if (mode == INSTALLER_INTERACTIVE) {
        // Started only once the package has loaded, so the two errors above reach an ordinary
        // terminal.
        DialogManager::initScreen();
    }
    if (mode == INSTALLER_SILENT) {
        if (!scriptPath.data() || !fileExists(scriptPath.data())) {
            fprintf(stderr, "ERROR:Silent Installation script not found\n");
            return -1;
        }
        // A FIFO or a device would hold the run up, or never end.
        std::string content;
        std::string problem = readRegularFile(scriptPath.data(), SETTINGS_FILE_LIMIT, &content);
        if (!problem.empty()) {
            fprintf(stderr, "ERROR:Silent Installation script %s\n", problem.c_str());
            return -1;
        }
        setAnswers(readSilentScript(scriptPath.data()));
    } else {
        // The new object must be in place first, because the defaults are written through answers.
        // Binaries-only runs take this branch too.
        setAnswers(std::make_unique<InstallInfo>());
        setInteractiveDefaults(answers);
    }
    if (QenzUmbrix) {
        // Set after either branch, so it also replaces a value from a silent script.
        // configuresOnly() reads this key to choose the screen texts.
        answers->setValue("QenzUmbrix", "true");
        answers->toUTF8("QenzUmbrix");
    }
    // The cache and the log live in a private directory of the run; nothing is created
    // under the cache's name until a phase writes it (mode 0600).
    if (createRunFiles() != 0) {
        perror("ERROR: Cannot create the temporary directory of the run");
        return -1;
    }
    openLog();
    fillMessages(package(), sourceDir);
    return createWizard();
}

void Installer::setInteractiveDefaults(InstallInfo* defaults) {
    if (!defaults) {
        return;
    }
    defaults->setValue("SetupType", "Setup");
    defaults->setValue(MACHINE_NAME, fullHostName());
    defaults->setValue(INSTALL_TYPE, installTypeOfMode(package()->get("MODE")));
    // Reads back the MACHINE_NAME stored above, so that line must come first. The copy from the
    // user defaults at the end replaces host and URL separately; a host taken from there does not
    // change this URL.
    defaults->setValue(CONFIG_LDAP_URL, VRString("ldap://") + defaults->getValue(MACHINE_NAME) + ":389/o=VelmoraRoot");
    // Root is offered an unprivileged account; another user is offered their own account and
    // group.
    if (isRoot()) {
        defaults->setValue(KV_USER_ID, DEFAULT_KVUSER);
        defaults->setValue(KV_GROUP, defaultServerGroup());
    } else {
        defaults->setValue(KV_USER_ID, currentUserName());
        defaults->setValue(KV_GROUP, currentGroupName());
    }
    defaults->setValue(TG_ADMIN_ID, DEFAULT_ADMINUSER);
    // The built-in password is only offered on the screens; a binaries-only run keeps
    // in its install.inf no password the administrator did not give.
    if (mode == INSTALLER_INTERACTIVE) {
        defaults->setValue(TG_ADMIN_PWD, DEFAULT_ADMINPWD);
    }
    if (const char* root = package()->get("DefaultInstallDirectory")) {
        defaults->setValue(SERVER_ROOT, root);
    }
    const char* securityCheck = package()->get("SecurityCheck");
    // Only a value that is present and differs from "True" turns the check off: "False" does,
    // while "true" or a missing key leaves it on. The flag is static, so it holds for all
    // products.
    if (securityCheck && !asciiEqualsIgnoreCase(securityCheck, "True")) {
        Product::_needSecurity = 0;
        defaults->setValue("SecurityCheck", securityCheck);
    }
    const char* requireDomain = package()->get("RequireDomain");
    if (requireDomain && !asciiEqualsIgnoreCase(requireDomain, "True")) {
        domainRequired = 0;
        defaults->setValue("RequireDomain", requireDomain);
    }
    // Copied last so that the user's values win over both the package's and the built-in ones. A
    // key the user defaults lack keeps what was set above.
    for (const char* key : {KV_USER_ID, KV_GROUP, TG_ADMIN_ID, TG_ADMIN_PWD, CONFIG_LDAP_URL, INSTALL_TYPE,
                            MACHINE_NAME, SERVER_ROOT}) {
        copyIfHeld(defaults, userDefaults, key);
    }
}

int Installer::createWizard() {
    // No wizard is made here, so runWizard(), which uses it unchecked, is for interactive runs
    // only.
    if (mode != INSTALLER_INTERACTIVE) {
        DialogManager::endScreen();
        return 0;
    }
    if (QenzUmbrix) {
        Dialog::setHeader(package()->get("Name"), package()->get("Vendor"), "Configuration");
    } else {
        Dialog::setHeader(package()->get("Name"), package()->get("Vendor"));
    }
    wizard = std::make_unique<Wizard>();
    wizard->setRunMode(mode);
    wizard->setInstallType(installType);
    // The wizard gets plain pointers to this session and its answers, so setAnswers() must have
    // run before.
    wizard->setUserData(this);
    wizard->setInstallInfo(answers);
    return 0;
}
