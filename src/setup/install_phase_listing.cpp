// The selection as "Components" lists of the answers, for the integrated variant that extracts nothing.
#include "installcore/package_keys.h"
#include "setup/installer_session.h"
#include "setup/selected_products.h"

void Installer::listSelectedComponents(Product* product, int nested) {
    if (!isSelected(product)) {
        return;
    }
    const char* parentNickname = product->get(PKG_NICKNAME);
    forEachSelectedChild(product, [&](Product* child) {
        if (child->type() != 0) {
            return;
        }
        if (!nested) {
            answers->addListItem(PKG_COMPONENTS, child->get(PKG_NICKNAME));
        } else {
            if (parentNickname) {
                answers->addSectionListItem(parentNickname, PKG_COMPONENTS, child->get(PKG_NICKNAME));
            }
            listSelectedComponents(child, 1);
        }
    });
    // The top-level call walks its product twice. The first pass only fills the plain list; this
    // second pass starts again at the same product and enters each selected type 0 child in its
    // parent's section, down the tree.
    if (!nested) {
        listSelectedComponents(product, 1);
    }
}
