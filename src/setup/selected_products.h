// Walking the selected children of a Product.
#pragma once

#include "installcore/product.h"

/// Selected and not failed: the components a phase or check takes.
inline bool isSelected(const Product* product) {
    return product && product->selected && !product->failed;
}

/// Calls visit(child) for each selected child of the Product, in order.
template <typename Visit>
void forEachSelectedChild(const Product* product, Visit visit) {
    for (int i = 0; i < product->childCount(); ++i) {
        Product* child = product->child(i);
        if (isSelected(child)) {
            visit(child);
        }
    }
}

/// The Product's Name, or its NickName when it has none, for messages.
inline const char* displayName(const Product* product) {
    const char* name = product->get("Name");
    if (!name) {
        name = product->get("NickName");
    }
    return name ? name : "";
}
