// The console-client selection and the completion of a selection before the phases.
#include <string>

#include "foundation/ascii.h"
#include "installcore/answer_keys.h"
#include "installcore/package_keys.h"
#include "setup/installer_session.h"
#include "setup/selected_products.h"
#include "setup/setup_defaults.h"

namespace {

/// The NickNames of the entries that pass the test, joined with ",".
template <typename Test>
std::string joinedNicknames(const ProductList& list, Test test) {
    std::string joined;
    for (int i = 0; i < list.count(); ++i) {
        const char* nickname = list.at(i)->get(PKG_NICKNAME);
        // An entry without a NickName is left out even when it passes, so the list can be shorter
        // than the selection. Two entries a and b give "a,b".
        if (test(list.at(i)) && nickname) {
            joined += (joined.empty() ? "" : ",") + std::string(nickname);
        }
    }
    return joined;
}

// An empty value leaves whatever the answers already hold under the key.
void setUnlessEmpty(InstallInfo* answers, const char* key, const std::string& value) {
    if (!value.empty()) {
        answers->setValue(key, value.c_str());
    }
}

}  // namespace

int Installer::hasConsoleComponent() {
    for (int i = 0; i < flatList->count(); ++i) {
        if (flatList->at(i)->isTrue(PKG_ISQCON)) {
            return 1;
        }
    }
    return 0;
}

// An empty flatList gives 1 here, while hasConsoleComponent gives 0 for it.
int Installer::onlyConsoleComponents() {
    for (int i = 0; i < flatList->count(); ++i) {
        if (!flatList->at(i)->isTrue(PKG_ISQCON)) {
            return 0;
        }
    }
    return 1;
}

// Marks each top-level component that has children, console or not, because extraction reaches
// subcomponents only through a selected parent. Nothing is deselected, so earlier choices stay.
void Installer::selectConsoleComponents() {
    for (int i = 0; i < package()->childCount(); ++i) {
        if (package()->child(i)->childCount() > 0) {
            package()->child(i)->selected = 1;
        }
    }
    for (int i = 0; i < flatList->count(); ++i) {
        if (flatList->at(i)->isTrue(PKG_ISQCON)) {
            flatList->at(i)->selected = 1;
        }
    }
}

int Installer::installsConsoleClients() {
    const char* which = answers->getValue(INSTALL_WHICH);
    return which && asciiEqualsIgnoreCase(which, INSTALL_CLIENTS) ? 1 : 0;
}

// Without an INSTALL_WHICH answer, or with the console clients chosen, the selection stays exactly
// as it was made.
void Installer::completeSelection() {
    if (answers->getValue(INSTALL_WHICH) && !installsConsoleClients()) {
        finalizeSelection(flatList.get(), installedFlatList.get());
    }
}

// The steps build on each other: hidden entries are added first so that their dependencies are
// picked up too, and parents come last because any earlier step may have selected a child.
void Installer::finalizeSelection(ProductList* flat, ProductList* installedFlat) {
    flat->selectHiddenMandatory();
    forEachSelectedChild(package(), [](Product* component) {
        for (int j = 0; j < component->childCount(); ++j) {
            Product* subcomponent = component->child(j);
            // The user cannot see these entries, so a checked one follows its selected component,
            // unless its version is not acceptable.
            if (subcomponent->isChecked() && !subcomponent->isVisible() && subcomponent->versionOk) {
                subcomponent->selected = 1;
            }
        }
    });
    flat->selectDependencies();
    // A dependency can lie under a component nobody selected. Without marking that parent,
    // extraction would pass over the dependency.
    for (int i = 0; i < package()->childCount(); ++i) {
        Product* component = package()->child(i);
        if (component->childCount() == 0 || isSelected(component)) {
            continue;
        }
        for (int j = 0; j < component->childCount(); ++j) {
            if (isSelected(component->child(j))) {
                component->selected = 1;
            }
        }
    }
    // Only interactive runs record the two lists in the answers.
    if (mode == INSTALLER_INTERACTIVE) {
        setUnlessEmpty(answers, "SelectedComponents", joinedNicknames(*flat, isSelected));
        setUnlessEmpty(answers, "InstalledComponents", joinedNicknames(*installedFlat, [](Product*) { return true; }));
    }
}
