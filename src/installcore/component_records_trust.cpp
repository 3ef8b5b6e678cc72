/*
 * Judges whether the files that describe installed components could have been altered by another
 * user or point outside the setup directory. Each function returns the reason as text, and an
 * empty string means no objection. The list of components is checked before it is parsed, each
 * description's name before it is loaded, and then the record names found inside, so that a name
 * is judged before it is followed. The first reason found ends the search.
 */
#include "installcore/component_records_trust.h"

#include <cerrno>
#include <cstring>
#include <memory>

#include "foundation/install_info.h"
#include "installcore/file_names.h"
#include "installcore/installed_tree.h"
#include "installcore/list_items.h"
#include "installcore/package_keys.h"
#include "installcore/product.h"
#include "installcore/trusted_files.h"

namespace {

// The two keys under which a component names its own records; both walks below use them.
const char* const kRecordKeys[] = {"InfFile", "LogFile"};

/// Why the record at name below the setup directory could have been changed by another user.
std::string recordOthersCouldChange(const char* serverRoot, const char* name) {
    std::string refusal;
    // Only EPERM counts as a refusal; other failures, such as a missing file, give an empty
    // result. errno has to be read right after the call, before another one can change it.
    if (!openTrustedFile(serverRoot, std::string(SETUP_DIR) + "/" + name, refusal) && errno == EPERM) {
        return refusal;
    }
    return std::string();
}

/// Why the record name, given in the file at namedIn, could lead out of the setup directory.
std::string nameLeadingOut(const std::string& setupDirectory, const std::string& namedIn, const char* name) {
    // An empty name passes. "slapd/slapd.inf" stays below the setup directory, while "/etc/x" and
    // "../x" give a reason.
    if (!*name || (name[0] != '/' && pathBelow(setupDirectory, name))) {
        return std::string();
    }
    return namedIn + ": the record name " + name + " leads out of " + setupDirectory;
}

/// The same for the records the loaded component and its sub-components name.
std::string componentNameLeadingOut(const std::string& setupDirectory, const std::string& namedIn,
                                    const Product& component) {
    // Index -1 stands for the component itself, so one loop covers it and then its children from 0
    // on.
    for (int i = -1; i < component.childCount(); ++i) {
        const Product& product = i < 0 ? component : *component.child(i);
        for (const char* key : kRecordKeys) {
            const char* name = product.get(key);
            if (std::string refusal = name ? nameLeadingOut(setupDirectory, namedIn, name) : std::string();
                !refusal.empty()) {
                return refusal;
            }
        }
    }
    return std::string();
}

}  // namespace

std::string recordsOthersCouldChange(const char* serverRoot, const Product& component) {
    for (const char* key : kRecordKeys) {
        const char* name = component.get(key);
        if (std::string refusal = name && *name ? recordOthersCouldChange(serverRoot, name) : std::string();
            !refusal.empty()) {
            return refusal;
        }
    }
    return std::string();
}

std::string installedListOthersCouldChange(const char* serverRoot) {
    std::string setupDirectory = std::string(serverRoot) + "/" + SETUP_DIR;
    // The list must pass before InstallInfo reads it below, because every later name comes from
    // its contents.
    if (std::string refusal = recordOthersCouldChange(serverRoot, KELVORA_INF); !refusal.empty()) {
        return refusal;
    }
    std::string listPath = setupDirectory + "/" + KELVORA_INF;
    InstallInfo list(listPath.c_str());
    ListItems nicknames(list, PKG_COMPONENTS);
    for (char** nickname = nicknames.get(); nickname && *nickname; ++nickname) {
        std::unique_ptr<InstallInfo> section(list.section(*nickname));
        const char* description = section ? section->getValue("ComponentInfoFile") : nullptr;
        // A nickname without a section, or a section that names no description, leads to no file,
        // so there is nothing to judge.
        if (!description) {
            continue;
        }
        // This must come before loadComponent, which would otherwise open a description outside
        // the setup directory.
        if (std::string refusal = nameLeadingOut(setupDirectory, listPath, description); !refusal.empty()) {
            return refusal;
        }
        Product component;
        // A description that cannot be loaded is passed over, and the remaining components are
        // still judged.
        if (component.loadComponent(setupDirectory.c_str(), description, *nickname) != 0) {
            continue;
        }
        std::string refusal = componentNameLeadingOut(setupDirectory, setupDirectory + "/" + description, component);
        // A component's own record is judged with the component, which alone is refused then.
        const char* record = component.get("InfFile");
        // The names are compared as exact text. If the list names "slapd/slapd.inf" and the
        // component's InfFile says the same, the file is left to recordsOthersCouldChange; with
        // another InfFile, or none, it is judged here.
        if (refusal.empty() && (!record || strcmp(record, description) != 0)) {
            refusal = recordOthersCouldChange(serverRoot, description);
        }
        if (!refusal.empty()) {
            return refusal;
        }
    }
    return std::string();
}
