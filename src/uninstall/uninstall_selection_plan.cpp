// What the removal of a selection will take away, judged before it runs.
#include <vector>

#include "installcore/product.h"
#include "installcore/product_list.h"
#include "uninstall/uninstall_selection.h"

bool isChosen(const Product* product) {
    return product->selected && !product->failed;
}

std::vector<Product*> productsToRemove(Product* package) {
    std::vector<Product*> going;
    // Hidden entries of the package wait for this: with A and B visible and C hidden, C goes when
    // both A and B are selected and stays when only A is.
    int packageClears = !package->children()->anyVisibleNotSelected();
    for (int i = 0; i < package->childCount(); ++i) {
        Product* component = package->child(i);
        if (component->childCount() == 0) {
            if (component->isVisible() ? isChosen(component) : packageClears) {
                going.push_back(component);
            }
            continue;
        }
        int componentChosen = isChosen(component);
        int componentClears = componentChosen && !component->children()->anyVisibleNotSelected();
        for (int j = 0; j < component->childCount(); ++j) {
            Product* subcomponent = component->child(j);
            // A selected sub-component goes only below a chosen component. A hidden one needs no
            // flag of its own, and packageClears takes it even when its component is not chosen.
            if ((componentChosen && isChosen(subcomponent)) ||
                (!subcomponent->isVisible() && (componentClears || packageClears))) {
                going.push_back(subcomponent);
            }
        }
    }
    return going;
}
