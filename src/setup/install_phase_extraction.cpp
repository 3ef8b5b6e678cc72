// The extraction phase: the archives of the selected components into the server root,
// then the records; and the disk space that needs.
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

#include "dialogs/dialog.h"
#include "dialogs/dialog_alert.h"
#include "dialogs/dialog_manager.h"
#include "foundation/disk_space.h"
#include "foundation/file_checks.h"
#include "foundation/file_handles.h"
#include "foundation/install_log.h"
#include "installcore/extraction_hooks.h"
#include "installcore/package_keys.h"
#include "installcore/server_root_lock.h"
#include "setup/installer_session.h"
#include "setup/selected_products.h"
#include "setup/server_root_safety.h"

namespace {

const char* const kRenamedFilesWarning =
    "Warning: The Setup program cannot delete locked files at this time,\n"
    "so it may rename files with the extension .deleteme. You can\n"
    "delete all files with the extension .deleteme at a later time.\n";

/// Creates the server root's marker file, emptying one that is there; failures go unreported.
void writeMarker(const VRString& serverRoot) {
    VRString path = serverRoot + "/" + SERVER_ROOT_MARKER;
    UniqueFd marker(open(path.data(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644));
}

}  // namespace

int Installer::unzipComponents() {
    // Another run into this root waits until the files and the records are in place.
    ServerRootLock lock(serverRoot.data());
    if (!lock.held()) {
        reportError(lock.failure().c_str());
        return 1;
    }
    int result = extractComponents();
    int recorded = updateSetupInf();
    return result != 0 ? result : recorded;
}

int Installer::extractComponents() {
    writeMarker(serverRoot);
    DialogManager::clearScreen();
    forEachSelectedChild(package(), [&](Product* component) {
        if (component->childCount() > 0) {
            extractSubcomponents(component);
        } else {
            extractOne(component, 1);
        }
    });
    if (unzipRename == 1) {
        if (mode == INSTALLER_INTERACTIVE) {
            DialogAlert(kRenamedFilesWarning).execute();
        } else {
            setupLog(WARN, "Setup", "%s", kRenamedFilesWarning);
        }
    }
    return 0;
}

int Installer::extractSubcomponents(Product* product) {
    forEachSelectedChild(product, [&](Product* subcomponent) {
        const char* archives = subcomponent->setting(answers, PKG_ARCHIVE);
        if (archives && *archives) {
            extractOne(subcomponent, 0);
        }
    });
    return 0;
}

void Installer::extractOne(Product* product, int logAnnouncement) {
    if (mode == INSTALLER_INTERACTIVE) {
        Dialog::print((VRString("Extracting ") + displayName(product) + "...\n").data());
    } else {
        if (logAnnouncement) {
            setupLog(INFO, "Setup", "Extracting %s ...\n", displayName(product));
        }
        printf("Extracting %s ...\n", displayName(product));
        fflush(stdout);
    }
    VRString message = product->install(serverRoot.data(), packageDir.data(), answers);
    if (message.data()) {
        extractionFailed(product, message);
    }
}

void Installer::extractionFailed(Product* product, const VRString& message) {
    if (mode == INSTALLER_INTERACTIVE) {
        Dialog::print((VRString("ERROR: ") + message).data());
    } else {
        printf("ERROR: %s\n", message.data());
        fflush(stdout);
        setupLog(FATAL, "Setup", "Error extracting %s (%s)", displayName(product), message.data());
    }
    // The file logs of what landed are in the setup directory; the records and the
    // run's log join them there, so that what was installed can still be found and removed.
    makePlace(setupDirectory().data());
    recordExtractedBefore(product);
    closeLog();
    endRun(1);
}

void Installer::recordExtractedBefore(Product* failed) {
    // Extraction goes through the selected components in order: what follows the
    // failed one never landed and is not recorded.
    bool reached = false;
    forEachSelectedChild(package(), [&](Product* component) {
        if (reached) {
            component->selected = 0;
            return;
        }
        reached = component == failed;
        forEachSelectedChild(component, [&](Product* subcomponent) {
            if (reached) {
                subcomponent->selected = 0;
            }
            reached = reached || subcomponent == failed;
        });
    });
    updateSetupInf(0);
}

long long Installer::requiredSpaceKB() {
    long long total = 0;
    for (int i = 0; i < flatList->count(); ++i) {
        Product* product = flatList->at(i);
        if (isSelected(product)) {
            total += product->archiveSizeKB(packageDir.data(), answers);
        }
    }
    return total;
}

int Installer::hasEnoughDiskSpace() {
    return freeDiskKB(serverRoot.data()) >= requiredSpaceKB() ? 1 : 0;
}
