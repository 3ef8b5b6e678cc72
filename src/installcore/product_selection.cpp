// Default, full and empty selection of a Product tree.
#include "installcore/product.h"

void Product::selectDefaults() {
    // An unchecked, optional leaf returns with its flag untouched, so a stale selection survives
    // unless unselectAll ran first; a product with children is selected even when neither checked
    // nor mandatory.
    if (!isChecked() && !isMandatory() && childCount() == 0) {
        return;
    }
    selected = 1;
    for (int i = 0; i < childCount(); ++i) {
        child(i)->selectDefaults();
    }
}

int Product::selectAll() {
    selected = 1;
    for (int i = 0; i < childCount(); ++i) {
        child(i)->selectAll();
    }
    return childCount();
}

int Product::unselectAll() {
    selected = 0;
    for (int i = 0; i < childCount(); ++i) {
        child(i)->unselectAll();
    }
    return childCount();
}
