// After the removal: the records of what stays, the emptied setup directory and server root.
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <optional>
#include <string>
#include <unistd.h>

#include "foundation/file_checks.h"
#include "foundation/file_handles.h"
#include "foundation/install_log.h"
#include "installcore/file_names.h"
#include "installcore/installed_tree.h"
#include "installcore/package_keys.h"
#include "installcore/product.h"
#include "installcore/server_root_lock.h"
#include "uninstall/uninstall_session.h"

namespace {

/// 1 when the directory holds no entry but those named; a directory that cannot be read holds something.
int holdsOnly(const std::string& directory, std::initializer_list<const char*> names) {
    UniqueDir listing(opendir(directory.c_str()));
    if (!listing.get()) {
        return 0;
    }
    while (struct dirent* entry = readdir(listing.get())) {
        bool named = strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0;
        for (const char* name : names) {
            named = named || strcmp(entry->d_name, name) == 0;
        }
        if (!named) {
            return 0;
        }
    }
    return 1;
}

/// The record name below the setup directory; nothing (logged) for a name that leads out of it.
std::optional<std::string> recordPath(const std::string& setupDirectory, const char* name) {
    std::optional<std::string> path = pathBelow(setupDirectory, name ? name : "");
    if (!path) {
        setupLog(WARN, "Uninstall", "The record name %s leads out of %s; left alone", name ? name : "",
                 setupDirectory.c_str());
    }
    return path;
}

}  // namespace

void Uninstaller::forgetGoneComponents(bool sameRecords) {
    std::string setupDirectory = std::string(serverRoot.data()) + "/" + SETUP_DIR;
    InstallInfo packageRecord(sameRecords ? (setupDirectory + "/" + KELVORA_INF).c_str() : nullptr);
    for (int i = 0; i < package()->childCount(); ++i) {
        Product* component = package()->child(i);
        bool recorded = packageRecord.listContains(PKG_COMPONENTS, component->get(PKG_NICKNAME));
        if (component->childCount() == 0) {
            if (!recorded) {
                gone_.insert(component);
            }
            continue;
        }
        std::optional<std::string> recordFile =
            recorded ? recordPath(setupDirectory, component->get("InfFile")) : std::nullopt;
        InstallInfo record(recordFile ? recordFile->c_str() : nullptr);
        for (int j = 0; j < component->childCount(); ++j) {
            Product* subcomponent = component->child(j);
            if (!record.listContains(PKG_COMPONENTS, subcomponent->get(PKG_NICKNAME))) {
                gone_.insert(subcomponent);
            }
        }
    }
}

void Uninstaller::cleanSetupDirectory() {
    std::string setupDirectory = std::string(serverRoot.data()) + "/" + SETUP_DIR;
    std::string packagePath = setupDirectory + "/" + KELVORA_INF;
    // The records as they stand now, under the server root's lock: a setup may have
    // added components while this run waited for the lock or sat on its screens.
    InstallInfo packageRecord(packagePath.c_str());
    for (int i = 0; i < package()->childCount(); ++i) {
        cleanComponentRecord(package()->child(i), &packageRecord);
    }
    if (packageRecord.listSize(PKG_COMPONENTS) == 0) {
        deleteRecord(packagePath);
        unlink((setupDirectory + "/" + INSTALL_LOG).c_str());
    } else {
        saveRecord(packageRecord, packagePath);
    }
    // The lock file alone does not keep the setup directory.
    if (holdsOnly(setupDirectory, {SERVER_ROOT_LOCK_FILE})) {
        unlink((setupDirectory + "/" + SERVER_ROOT_LOCK_FILE).c_str());
    }
    rmdir(setupDirectory.c_str());
    if (serverRootIsEmpty()) {
        unlink((std::string(serverRoot.data()) + "/" + SERVER_ROOT_MARKER).c_str());
        unlink((std::string(serverRoot.data()) + "/" + UNINSTALL_INF).c_str());
        rmdir(serverRoot.data());
    }
}

void Uninstaller::cleanComponentRecord(Product* component, InstallInfo* packageRecord) {
    // Only what was removed in this run leaves the records: a selected component whose
    // files were never removed keeps its record.
    int removed = 0;
    for (int i = 0; i < component->childCount(); ++i) {
        removed += static_cast<int>(removed_.count(component->child(i)));
    }
    if (component->childCount() == 0 ? !removed_.count(component) : removed == 0) {
        return;
    }
    std::string setupDirectory = std::string(serverRoot.data()) + "/" + SETUP_DIR;
    std::optional<std::string> recordFile = recordPath(setupDirectory, component->get("InfFile"));
    if (!recordFile && removed < component->childCount()) {
        return;
    }
    if (recordFile) {
        // Read again: only what this run removed leaves its list.
        InstallInfo record(recordFile->c_str());
        for (int i = 0; i < component->childCount(); ++i) {
            Product* subcomponent = component->child(i);
            if (removed_.count(subcomponent)) {
                record.removeListItem(PKG_COMPONENTS, subcomponent->get(PKG_NICKNAME));
            }
        }
        if (record.listSize(PKG_COMPONENTS) > 0) {
            saveRecord(record, *recordFile);
            return;
        }
        deleteRecord(*recordFile);
    }
    const char* nickname = component->get(PKG_NICKNAME);
    if (std::optional<std::string> directory = recordPath(setupDirectory, nickname)) {
        rmdir(directory->c_str());
    }
    packageRecord->removeListItem(PKG_COMPONENTS, nickname);
}

void Uninstaller::noteRecordFailure(const char* action, const std::string& path) {
    recordFailures_.push_back(std::string("Cannot ") + action + " " + path + ": " + strerror(errno ? errno : EIO));
}

void Uninstaller::saveRecord(InstallInfo& record, const std::string& path) {
    record.setMode(1);
    errno = 0;
    if (record.save(path.c_str()) != 0) {
        noteRecordFailure("write", path);
    }
}

void Uninstaller::deleteRecord(const std::string& path) {
    if (unlink(path.c_str()) != 0 && errno != ENOENT) {
        noteRecordFailure("remove", path);
    }
}

int Uninstaller::serverRootIsEmpty() {
    return holdsOnly(serverRoot.data(), {SERVER_ROOT_MARKER, UNINSTALL_INF});
}
