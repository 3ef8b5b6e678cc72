// Loading a package tree from setup.inf and the component descriptions it names.
#include <memory>
#include <optional>
#include <string>

#include "foundation/install_log.h"
#include "installcore/file_names.h"
#include "installcore/list_items.h"
#include "installcore/package_keys.h"
#include "installcore/product.h"

namespace {

// Paths are formed in a buffer of this size; longer ones are not read.
constexpr size_t kMaxPathLength = 2048;

// The position in this table ties each key to its slot in the inherited array of loadComponent,
// whose size and loops use the count 3, so a new key has to change those as well.
const char* const kInheritedKeys[] = {PKG_VISIBLE, PKG_MANDATORY, PKG_CHECKED};

/// directory/file read in separator mode 0; NULL when the path is too long.
std::unique_ptr<InstallInfo> readDescription(const VRString& directory, const char* file) {
    // A NULL part is replaced by an empty text because a std::string must not be built from a NULL
    // pointer.
    std::string path = std::string(directory.data() ? directory.data() : "") + "/" + (file ? file : "");
    // The longest path read has 2047 characters, which leaves room for the closing NUL in a buffer
    // of 2048.
    if (path.size() >= kMaxPathLength) {
        return nullptr;
    }
    return std::make_unique<InstallInfo>(path.c_str());
}

/// A copy of the key's value, or nothing when the key is absent.
std::optional<std::string> keep(const InstallInfo& info, const char* key) {
    const char* value = info.getValue(key);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

}  // namespace

int Product::loadPackage(const VRString& directory, const char* fileName) {
    reset();
    adopt(readDescription(directory, fileName));
    if (!info_ || info_->isEmpty()) {
        return -1;
    }
    ListItems nicknames(*info_, PKG_COMPONENTS);
    if (!nicknames.get() || info_->sectionCount() == 0) {
        return -1;
    }
    // A nickname without a section or a ComponentInfoFile is passed over, and a component that
    // fails to load is freed at the end of its turn. One bad component thus does not stop the
    // others; the load fails only when no child is left.
    for (char** nickname = nicknames.get(); *nickname; ++nickname) {
        std::unique_ptr<InstallInfo> section(info_->section(*nickname));
        const char* componentFile = section ? section->getValue("ComponentInfoFile") : nullptr;
        if (!componentFile) {
            continue;
        }
        auto component = std::make_unique<Product>();
        if (component->loadComponent(directory, componentFile, *nickname) == 0) {
            children_->push(component.release());
        }
    }
    if (childCount() == 0) {
        return -1;
    }
    children_->setTopLevel(1);
    return 0;
}

int Product::loadPackage(InstallInfo* document) {
    reset();
    // The pointer is set directly and not through ownedInfo_, so this Product does not free the
    // document, which must outlive its use here.
    info_ = document;
    if (!document || document->isEmpty() || document->sectionCount() == 0) {
        return -1;
    }
    ListItems packages(*document, "Packages");
    if (!packages.get()) {
        return -1;
    }
    for (char** name = packages.get(); *name; ++name) {
        std::unique_ptr<InstallInfo> section(document->section(*name));
        if (!section) {
            continue;
        }
        auto component = std::make_unique<Product>(std::move(section));
        ListItems subcomponents(*component->info(), PKG_COMPONENTS);
        for (char** sub = subcomponents.get(); sub && *sub; ++sub) {
            // Sub-components are looked up in the whole document, not inside the package's own
            // section, so their sections stand beside those of the packages. A name without a
            // section is skipped.
            std::unique_ptr<InstallInfo> subsection(document->section(*sub));
            if (subsection) {
                component->children_->push(new Product(std::move(subsection)));
            }
        }
        // The children are filled in before the component is handed over: push() deletes it when
        // the list is full, so it must not be used after this call.
        children_->push(component.release());
    }
    children_->setTopLevel(1);
    return 0;
}

int Product::loadComponent(const VRString& directory, const char* componentFile, const char* nickname) {
    reset();
    adopt(readDescription(directory, componentFile));
    if (!info_ || info_->isEmpty()) {
        return -1;
    }
    // A NickName in the description wins; the name from the package's list only fills the gap.
    if (!info_->getValue(PKG_NICKNAME)) {
        info_->setValue(PKG_NICKNAME, nickname);
    }
    const std::string self = info_->getValue(PKG_NICKNAME) ? info_->getValue(PKG_NICKNAME) : "";
    // For a component called core, SetupDir is "core" and InfFile is "core/core" followed by
    // INF_SUFFIX.
    const std::string infFile = self + "/" + self + INF_SUFFIX;
    setupDir_ = self.c_str();
    info_->setValue("SetupDir", self.c_str());
    info_->setValue("InfFile", infFile.c_str());

    std::optional<std::string> inherited[3];
    for (int k = 0; k < 3; ++k) {
        inherited[k] = keep(*info_, kInheritedKeys[k]);
    }

    // Without sections the component is a leaf that is installed from its own archive. A missing
    // Archive is only logged and the load still succeeds. LogFile is a relative name, which
    // unzipArchive later places below the setup directory.
    if (info_->sectionCount() == 0) {
        if (!info_->getValue(PKG_ARCHIVE)) {
            const char* name = get(PKG_NAME);
            setupLog(WARN, "Setup", "Archive is not defined in %s", name ? name : self.c_str());
        }
        info_->setValue("LogFile", (self + "/" + self + LOG_SUFFIX).c_str());
        return 0;
    }

    ListItems subcomponents(*info_, PKG_COMPONENTS);
    // A description that has sections must also list its sub-components; without that list the
    // load fails.
    if (!subcomponents.get()) {
        return -1;
    }
    for (char** name = subcomponents.get(); *name; ++name) {
        std::unique_ptr<InstallInfo> section(info_->section(*name));
        if (!section) {
            continue;
        }
        for (int k = 0; k < 3; ++k) {
            // Each key is handled by itself and the sub-component's own value wins: one that sets
            // only PKG_CHECKED keeps it and still takes PKG_VISIBLE and PKG_MANDATORY from the
            // component, if the component has them.
            if (inherited[k] && !section->getValue(kInheritedKeys[k])) {
                section->setValue(kInheritedKeys[k], inherited[k]->c_str());
            }
        }
        // A sub-component without a NickName keeps its log under its section name.
        const char* own = section->getValue(PKG_NICKNAME);
        // Sub-components get separate logs in the component's directory, such as "core/tools"
        // followed by LOG_SUFFIX for tools in core, while SetupDir and InfFile are the same for
        // all of them.
        const std::string logFile = self + "/" + (own ? own : *name) + LOG_SUFFIX;
        section->setValue("SetupDir", self.c_str());
        section->setValue("LogFile", logFile.c_str());
        section->setValue("InfFile", infFile.c_str());
        children_->push(new Product(std::move(section)));
    }
    return 0;
}
