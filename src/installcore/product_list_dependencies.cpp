// Whether the dependencies of a list's entries are present, new enough and chosen.
#include "installcore/product_list.h"

#include "foundation/versions.h"
#include "installcore/package_keys.h"
#include "installcore/product.h"

// The first entry with the nickname decides alone. With A 4.0 before A 5.0 and 5.0 required, the
// result is -1, as the later A is not looked at.
int ProductList::indexWithVersion(const char* nickname, const char* requiredVersion) const {
    for (int i = 0; i < count_; ++i) {
        if (items_[i]->hasNickname(nickname)) {
            return compareVersions(items_[i]->get(PKG_VERSION), requiredVersion) < 0 ? -1 : i;
        }
    }
    return -1;
}

int ProductList::firstUnmetDependency(Product* product, VRString& dependency) const {
    std::unique_ptr<InstallInfo> dependencies = product->getVersionList(PKG_DEPENDENCIES);
    if (!dependencies) {
        return 0;
    }
    for (int d = 0; d < dependencies->valueCount(); ++d) {
        const char* nickname = dependencies->valueNameAt(d);
        int index = indexWithVersion(nickname, dependencies->getValue(nickname));
        if (index < 0) {
            dependency = nickname;
            return -1;
        }
        const Product* entry = items_[index];
        // Only an entry that is visible and still open to choice gives -2. A hidden unselected
        // entry passes as met, and so does a failed one.
        if (!entry->failed && !entry->selected && entry->isVisible()) {
            dependency = nickname;
            return -2;
        }
    }
    return 0;
}

VRString ProductList::unmetEarlierDependency(Product* product, const ProductList* other) const {
    std::unique_ptr<InstallInfo> dependencies = product->getVersionList(PKG_DEPENDENCIES);
    if (!dependencies) {
        return VRString();
    }
    int position = 0;
    // A product that is not in the list leaves position at count_, so every entry then counts as
    // an earlier one.
    while (position < count_ && items_[position] != product) {
        ++position;
    }
    for (int d = 0; d < dependencies->valueCount(); ++d) {
        const char* nickname = dependencies->valueNameAt(d);
        const char* required = dependencies->getValue(nickname);
        bool met = false;
        // Unlike indexWithVersion, this search goes on past an entry that is too old: with A 4.0
        // and A 5.0 both before product and 5.0 required, the second A meets it. Whether the
        // entries are selected plays no part.
        for (int i = 0; i < position && !met; ++i) {
            met = items_[i]->hasNickname(nickname) &&
                  compareVersions(items_[i]->get(PKG_VERSION), required) >= 0;
        }
        if (!met && !(other && other->indexWithVersion(nickname, required) >= 0)) {
            return VRString(nickname);
        }
    }
    return VRString();
}
