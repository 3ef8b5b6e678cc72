// The records of an installation in the server root's setup directory: setup.inf, one
// record per component and the patch records.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "foundation/component_list.h"
#include "foundation/install_log.h"
#include "foundation/library_memory.h"
#include "foundation/path_names.h"
#include "installcore/file_names.h"
#include "installcore/installed_tree.h"
#include "installcore/list_items.h"
#include "installcore/package_keys.h"
#include "setup/installer_session.h"
#include "setup/selected_products.h"
#include "setup/server_root_safety.h"

namespace {

const char* const kComponentInfoFile = "ComponentInfoFile";

/// The record's path below the setup directory; nothing (logged) for a name that leads out of it.
std::optional<std::string> recordPath(const VRString& setupDirectory, const char* name) {
    std::optional<std::string> path = pathBelow(setupDirectory.data(), name ? name : "");
    if (!path) {
        setupLog(WARN, "Setup", "The record name %s leads out of %s; not written", name ? name : "",
                 setupDirectory.data());
    }
    return path;
}

/// The destination the answers gave the component goes into its record (its section of
/// the parent's record for a sub-component): removal finds the files only there.
void recordDestination(InstallInfo& record, const char* section, const Product& component, InstallInfo* answers) {
    const char* destination = component.setting(answers, "Destination");
    if (!destination || !*destination) {
        return;
    }
    if (section) {
        record.setSectionValue(section, "Destination", destination);
    } else {
        record.setValue("Destination", destination);
    }
}

void addOnce(InstallInfo& document, const char* list, const char* item) {
    if (!document.listContains(list, item)) {
        document.addListItem(list, item);
    }
}

}  // namespace

int Installer::updateSetupInf(int refreshEntries) {
    // The component records come first, so that setup.inf never names a component
    // whose record is missing.
    int result = writeComponentInfs(package(), nullptr, refreshEntries);
    std::string path = std::string(setupDirectory().data()) + "/" + KELVORA_INF;
    InstallInfo record(path.c_str());
    ListItems earlier(record, PKG_COMPONENTS);
    record.merge(nullptr, package()->info());
    record.removeList(PKG_COMPONENTS);
    record.addListItems(PKG_COMPONENTS, earlier.get());
    forEachSelectedChild(package(), [&](Product* component) {
        if (component->type() != 0) {
            return;
        }
        const char* nickname = component->get(PKG_NICKNAME);
        std::unique_ptr<InstallInfo> section(package()->info()->section(nickname));
        if (section) {
            record.merge(nickname, section.get());
            // The package's own description path means nothing in the server root:
            // the installed copy names the component's record, where loadInstalled reads it.
            record.setSectionValue(nickname, kComponentInfoFile, component->get("InfFile"));
        }
        addOnce(record, PKG_COMPONENTS, nickname);
        addOnce(*answers, PKG_COMPONENTS, nickname);
    });
    return writeRecord(record, path) == 0 ? result : -1;
}

int Installer::writeComponentInfs(Product* product, InstallInfo* parentRecord, int refreshEntries) {
    if (!isSelected(product)) {
        return 0;
    }
    int result = 0;
    forEachSelectedChild(product, [&](Product* child) {
        if (child->type() == 2) {
            result = recordPatch(child, parentRecord) == 0 ? result : -1;
            return;
        }
        std::optional<std::string> file;
        std::unique_ptr<InstallInfo> ownRecord;
        InstallInfo* record = parentRecord;
        if (!parentRecord) {
            file = recordPath(setupDirectory(), child->get("InfFile"));
            ownRecord = std::make_unique<InstallInfo>(file ? file->c_str() : nullptr);
            ownRecord->merge(nullptr, child->info());
            recordDestination(*ownRecord, nullptr, *child, answers);
            record = ownRecord.get();
        } else {
            const char* nickname = child->get(PKG_NICKNAME);
            record->merge(nickname, child->info());
            recordDestination(*record, nickname, *child, answers);
            answers->addSectionListItem(product->get(PKG_NICKNAME), PKG_COMPONENTS, nickname);
        }
        int written = writeComponentInfs(child, record, refreshEntries);
        if (refreshEntries) {
            writeProductEntry(child);
        }
        if (!parentRecord) {
            // When a patch record below failed, the component's record stays as it was with it.
            if (written == 0 && file) {
                written = writeRecord(*record, *file);
            }
            if (written != 0) {
                child->failed = 1;
            }
        }
        result = written == 0 ? result : -1;
    });
    return result;
}

int Installer::recordPatch(Product* patch, InstallInfo* parentRecord) {
    std::unique_ptr<InstallInfo> targets = patch->getVersionList(PKG_APPLYTO);
    const char* target = targets ? targets->valueNameAt(0) : nullptr;
    if (!target || !installedFlatList->find(target) || !parentRecord) {
        return 0;
    }
    const char* nickname = patch->get(PKG_NICKNAME);
    std::string entry = nickname ? nickname : "";
    if (const char* patchId = patch->get("PatchID")) {
        entry += std::string("/") + patchId;
    }
    if (std::unique_ptr<InstallInfo> section(parentRecord->section(target)); section) {
        section->addListItem(PKG_PATCHES, entry.c_str());
        if (const char* version = patch->get(PKG_VERSION)) {
            section->setValue(PKG_VERSION, version);
        }
    }
    const char* setupDir = parentRecord->getValue("SetupDir");
    const char* parentNickname = parentRecord->getValue(PKG_NICKNAME);
    std::string name = std::string(setupDir ? setupDir : "") + "/" + (parentNickname ? parentNickname : "") +
                       "-patch.inf";
    std::optional<std::string> file = recordPath(setupDirectory(), name.c_str());
    if (!file) {
        return 0;
    }
    InstallInfo record(file->c_str());
    char* components = appendToList(record.getValue(PKG_COMPONENTS), nickname);
    record.setValue(PKG_COMPONENTS, components);
    freeString(components);
    record.merge(nickname, patch->info());
    return writeRecord(record, *file);
}

int Installer::writeRecord(InstallInfo& record, const std::string& path) {
    makePlace(dirName(path.c_str()).data());
    record.setMode(1);
    // The atomic writer keeps the mode of the file it replaces, and the old file whole
    // when the new one cannot be written.
    errno = 0;
    if (record.save(path.c_str()) == 0) {
        return 0;
    }
    reportError(VRString("Cannot write ") + path.c_str() + ": " + strerror(errno ? errno : EINVAL));
    return -1;
}
