// Checks of the dependencies of a selection, for the whole run and for one selection screen,
// and their second pass against what is installed once no other run changes the root.
#include "foundation/ascii.h"
#include "foundation/message_table.h"
#include "installcore/answer_keys.h"
#include "installcore/message_fill.h"
#include "installcore/package_keys.h"
#include "setup/installer_session.h"
#include "setup/selected_products.h"
#include "setup/setup_defaults.h"

namespace {

/// Sub-components of one top-level component are numbered 16 * its index + their own.
constexpr int kSubcomponentsPerComponent = 16;

/// Calls visit(product, result, dependency) for each selected entry whose dependencies are
/// not all met: -1 one is missing or too old, -2 it is visible and not selected.
template <typename Visit>
void forEachUnmetDependency(ProductList* list, Visit visit) {
    for (int i = 0; i < list->count(); ++i) {
        Product* product = list->at(i);
        VRString dependency;
        int unmet = isSelected(product) ? list->firstUnmetDependency(product, dependency) : 0;
        if (unmet != 0) {
            visit(product, unmet, dependency);
        }
    }
}

}  // namespace

VRString Installer::checkDependencies(ProductList* list) {
    VRString message;
    forEachUnmetDependency(list, [&](Product* product, int unmet, const VRString& dependency) {
        if (unmet == -1) {
            message = fillMessage("Error: Can't find component %s in the package\n", dependency.data());
        } else {
            message = fillMessage(getMessage("message_checkcomponentdependency2").data(),
                                  {displayName(product), dependency.data(), dependency.data()});
        }
    });
    return message;
}

VRString Installer::checkSelectionDependencies(ProductList* list, int includeLater) {
    VRString message;
    forEachUnmetDependency(list, [&](Product* product, int unmet, const VRString& dependency) {
        const char* nickname = product->get(PKG_NICKNAME);
        if (unmet == -1) {
            message = fillMessage("Can't find component: %s\n", dependency.data());
        } else if (componentOrder(dependency.data()) < componentOrder(nickname)) {
            message = fillMessage("%s's prior component %s is not selected\n", {nickname, dependency.data()});
        } else if (includeLater) {
            message = fillMessage("%s's later component %s is not selected\n", {nickname, dependency.data()});
        }
    });
    return message;
}

int Installer::checkInstalledAgain() {
    // Silent and binaries-only runs never read what is installed.
    if (mode != INSTALLER_INTERACTIVE) {
        return 0;
    }
    clearExcluded();
    reloadInstalled();
    excludeIncompatible();
    const char* which = answers->getValue(INSTALL_WHICH);
    if (which && asciiEqualsIgnoreCase(which, INSTALL_CLIENTS)) {
        return 0;  // the console components are chosen without a comparison or a check
    }
    compareWithInstalled();
    VRString message = checkOverwrite(package()->children());
    if (!message.data()) {
        message = checkDependencies(flatList.get());
    }
    return refuseUnderLock(message);
}

int Installer::componentOrder(const char* nickname) {
    for (int i = 0; i < package()->childCount(); ++i) {
        Product* component = package()->child(i);
        for (int j = 0; j < component->childCount(); ++j) {
            const char* own = component->child(j)->get(PKG_NICKNAME);
            if (nickname && own && asciiEqualsIgnoreCase(own, nickname)) {
                return kSubcomponentsPerComponent * i + j;
            }
        }
    }
    return -1;
}
