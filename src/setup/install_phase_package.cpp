// Loading the package and comparing it with the copy installed in the server root.
#include "foundation/file_checks.h"
#include "installcore/package_keys.h"
#include "setup/installer_session.h"

int Installer::loadPackage(const VRString& directory, const char* fileName) {
    if (!fileExists((directory + "/" + fileName).data())) {
        return -1;
    }
    // Only the directory is compared, not the file name: a second call for the same directory
    // keeps the loaded package with its current flags.
    if (packageDir.data() && directory == packageDir && package()->childCount() > 0) {
        return 0;
    }
    if (package()->loadPackage(directory, fileName) != 0 || package()->childCount() == 0) {
        return -2;
    }
    package()->children()->order();
    package()->selected = 1;
    // Leaves of a package loaded earlier must not stay in the list that the comparison walks.
    flatList->clear();
    package()->collectLeaves(flatList.get());
    flatList->order();
    packageDir = directory;
    return 0;
}

// The selection walk skips products marked failed, so clearing the mark on the leaves lets
// selected ones be taken again.
void Installer::clearExcluded() {
    for (int i = 0; i < flatList->count(); ++i) {
        flatList->at(i)->failed = 0;
    }
}

void Installer::compareWithInstalled() {
    for (int i = 0; i < flatList->count(); ++i) {
        Product* product = flatList->at(i);
        product->installed = 0;
        product->identical = 0;
        product->versionOk = 1;
        product->securityOk = 1;
        Product* copy = installedFlatList->find(product->get(PKG_NICKNAME));
        // A leaf with no installed copy keeps the values just set: not installed, version and
        // security both acceptable.
        if (!copy) {
            continue;
        }
        product->installed = 1;
        if (product->isIdentical(copy)) {
            product->identical = 1;
            continue;
        }
        // Any negative result clears versionOk, but only -2 also marks the product older: -1 gives
        // versionOk 0 alone, while 0 or more leaves it at 1.
        int comparison = product->compareVersion(copy, checkBuildNumbers);
        if (comparison < 0) {
            product->versionOk = 0;
            if (comparison == -2) {
                product->older = 1;
            }
        }
        if (product->compareSecurity(copy) < 0) {
            product->securityOk = 0;
        }
    }
}
