// Selection over a list and the questions the programs ask about a selection.
#include "installcore/product_list.h"

#include "installcore/package_keys.h"
#include "installcore/product.h"

namespace {

bool isChosen(const Product* product) {
    return product->selected && !product->failed;
}

}  // namespace

void ProductList::select(const char* nickname) {
    for (int i = 0; i < count_; ++i) {
        // Every entry of that nickname is selected, not just the first, but one whose versionOk is
        // not 1 keeps the state it had. Children are not touched.
        if (items_[i]->hasNickname(nickname) && items_[i]->versionOk == 1) {
            items_[i]->selected = 1;
        }
    }
}

void ProductList::unselect(const char* nickname) {
    for (int i = 0; i < count_; ++i) {
        // No version test here, so an entry that select() would pass over can still be unselected.
        if (items_[i]->hasNickname(nickname)) {
            items_[i]->selected = 0;
        }
    }
}

int ProductList::countSelected() const {
    int n = 0;
    for (int i = 0; i < count_; ++i) {
        n += isChosen(items_[i]) ? 1 : 0;
    }
    return n;
}

int ProductList::anyUsesLdap() const {
    for (int i = 0; i < count_; ++i) {
        if (isChosen(items_[i]) && items_[i]->isTrue(PKG_USELDAP)) {
            return 1;
        }
    }
    return 0;
}

int ProductList::anyNeedsUserDirectory() const {
    for (int i = 0; i < count_; ++i) {
        if (isChosen(items_[i]) && items_[i]->isTrue(PKG_USERDIR_AUTH)) {
            return 1;
        }
    }
    return 0;
}

int ProductList::anyVisibleNotSelected() const {
    for (int i = 0; i < count_; ++i) {
        Product* entry = items_[i];
        // A hidden entry is skipped together with everything below it, so a visible child under a
        // hidden parent does not count.
        if (!entry->isVisible()) {
            continue;
        }
        // The children are asked even when the entry itself is chosen: a selected parent with one
        // visible, unselected child gives 1.
        if (entry->childCount() > 0 && entry->children()->anyVisibleNotSelected()) {
            return 1;
        }
        if (!isChosen(entry)) {
            return 1;
        }
    }
    return 0;
}

void ProductList::selectHiddenMandatory() {
    for (int i = 0; i < count_; ++i) {
        Product* entry = items_[i];
        if (!entry->isVisible() && entry->isMandatory() && entry->isChecked() && entry->versionOk == 1) {
            entry->selected = 1;
        }
    }
}

// Entries are visited in list order, so a dependency selected further down has its own
// dependencies followed in this same pass, while one further up does not. In the list C, A, B,
// where only A is selected, A needs B and B needs C, A selects B, then B selects C, but what C
// needs is not followed.
void ProductList::selectDependencies() {
    for (int i = 0; i < count_; ++i) {
        Product* entry = items_[i];
        if (!isChosen(entry)) {
            continue;
        }
        std::unique_ptr<InstallInfo> dependencies = entry->getVersionList(PKG_DEPENDENCIES);
        if (!dependencies) {
            continue;
        }
        for (int d = 0; d < dependencies->valueCount(); ++d) {
            // Only the nickname is handed on; select() then decides by versionOk.
            select(dependencies->valueNameAt(d));
        }
    }
}
