// The install sequence: validation or wizard, the phases with their log lines, the kept
// install cache, the log's move into the server root and the closing messages.
#include <cstdio>
#include <cstdlib>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

#include "dialogs/dialog.h"
#include "dialogs/dialog_manager.h"
#include "foundation/file_checks.h"
#include "foundation/install_log.h"
#include "foundation/ldap_url_text.h"
#include "foundation/library_memory.h"
#include "foundation/message_table.h"
#include "installcore/answer_keys.h"
#include "installcore/component_program_flags.h"
#include "installcore/file_names.h"
#include "installcore/package_keys.h"
#include "installcore/server_root_lock.h"
#include "setup/installer_session.h"
#include "setup/selected_products.h"
#include "setup/server_root_safety.h"
#include "setup/setup_defaults.h"

namespace {

const char* const kDirectoryServerNickname = "slapd";

int validate(Installer& run) {
    switch (run.mode) {
    case INSTALLER_SILENT:
        setupLog(INFO, "Setup", "Start silent installation...");
        return run.checkSilentAnswers();
    case INSTALLER_BINARIES_ONLY:
        setupLog(INFO, "Setup", "Start binary installation...");
        return run.checkBinaryInstall();
    default:
        setupLog(INFO, "Setup", "Start interactive installation...");
        return run.runWizard();
    }
}

int runPhases(Installer& run) {
    setupLog(INFO, "Setup", "PreInstall phrase...");
    int r = run.preInstall();
    if (r != 0) {
        setupLog(FATAL, "Setup", "PreInstall failed!");
    }
    if (!QenzUmbrix && r == 0 && !run.skipPhases) {
        setupLog(INFO, "Setup", "Unzip component binaries...");
        r = run.unzipComponents();
        if (r != 0) {
            setupLog(FATAL, "Setup", "Unzip failed!");
        }
    }
    if (QenzUmbrix && r == 0 && !run.skipPhases) {
        // The integrated variant extracts nothing; it lists the selection for the programs.
        run.listSelectedComponents(run.package(), 0);
    }
    if (r == 0 && !run.skipPhases) {
        setupLog(INFO, "Setup", "PostInstall phrase...");
        r = run.postInstall();
        if (r != 0) {
            setupLog(FATAL, "Setup", "PostInstall failed!");
        }
    }
    return r;
}

void printFinish(Installer& run) {
    DialogManager::endScreen();
    const char* finish = run.answers->getValue("FinishMessage");
    if (!finish) {
        finish = run.package()->get("FinishMessage");
    }
    if (finish) {
        char* text = unescapeNewlines(finish);
        printf("\n%s\n", text);
        free(text);
        return;
    }
    if (!isNonDirectory((run.serverRoot + "/startconsole").data())) {
        return;
    }
    if (QenzUmbrix) {
        printf("\nGo to /usr/sbin and type malverock startconsole to begin\n");
    } else {
        printf("\nGo to %s and type startconsole to begin\n", run.serverRoot.data());
    }
    printf("managing your servers.\n\n");
}

}  // namespace

int Installer::install() {
    int r = validate(*this);
    // From here to the records and the log, no other run changes the root: what is
    // installed is read again and every decision that rests on it is made again, on the
    // selection completed as the phases install it.
    std::optional<ServerRootLock> lock;
    if (r == 0) {
        lock.emplace(serverRoot.data());
        r = refuseUnderLock(checkServerRootAgain(*lock));
    }
    if (r == 0) {
        readInstalledAgain();
        completeSelection();
        r = checkInstalledAgain();
    }
    if (r == 0) {
        // Judged again as recorded, or first here for what the completion added: another
        // user may have put a link where one was while this run waited.
        r = refuseUnderLock(checkDestinations());
    }
    if (r == 0) {
        r = refuseUnderLock(checkRecords());
    }
    bool validated = r == 0;
    if (!validated) {
        setupLog(FATAL, "Setup", "Can't initialize installation!");
    } else {
        r = runPhases(*this);
        if (mode == INSTALLER_INTERACTIVE) {
            Dialog::pause(nullptr);
        }
        writeInstallInf();
    }
    closeLog();
    // Complete: every phase and record went through and no component was left out.
    bool completed = validated && r == 0 && !componentFailed_;
    if (mode == INSTALLER_SILENT) {
        if (completed) {
            printf("\nInstallation is complete.\n");
        }
        printf("See %s for possible errors.\n\n", logPath.data());
    } else if (r == 0 && mode == INSTALLER_INTERACTIVE) {
        printFinish(*this);
    }
    fflush(stdout);
    return completed ? 0 : 1;
}

void Installer::writeInstallInf() {
    for (int i = 0; i < flatList->count(); ++i) {
        Product* product = flatList->at(i);
        // Only where this run saved them, and from there.
        if (isSelected(product) && product->backupDirectory().data()) {
            product->restoreFiles(product->backupDirectory().data());
        }
    }
    if (mode != INSTALLER_SILENT) {
        VRString directory = setupDirectory();
        if (!isDirectory(directory.data())) {
            makePlace(directory.data());
        }
        for (const char* key : {"SetupType", INSTALL_TYPE, INSTALL_WHICH, "SelectedComponents", "InstalledComponents"}) {
            answers->removeValue(key);
        }
        if (answers->getValue(CONFIG_LDAP_URL)) {
            answers->toUTF8IfNeeded(CONFIG_LDAP_URL);
            char* url = serverUrl(answers->getValue(CONFIG_LDAP_URL));
            answers->setValue(CONFIG_LDAP_URL, url);
            freeString(url);
        }
        answers->toUTF8IfNeeded(DS_ADMIN_DOMAIN);
        answers->toUTF8IfNeeded(TG_ADMIN_ID);
        Product* directoryServer = flatList->find(kDirectoryServerNickname);
        if (!needsUserDirectory() && !isSelected(directoryServer)) {
            for (const char* key : {UG_LDAP_URL, UG_ADMIN_ID, UG_ADMIN_PWD}) {
                answers->removeValue(key);
            }
        }
        answers->toUTF8IfNeeded(UG_LDAP_URL);
        answers->toUTF8IfNeeded(UG_ADMIN_ID);
        answers->setMode(1);
        VRString path = directory + "/" + INSTALL_INF;
        // It holds the administrators' passwords: private from its first byte.
        if (answers->save(path.data(), 0600) == 0) {
            chmod(path.data(), 0600);
        }
        if (mode == INSTALLER_INTERACTIVE && !keepInstallCache) {
            unlink(path.data());
        }
    }
    unlink(tempAnswersPath.data());
}
