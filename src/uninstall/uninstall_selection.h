// The uninstall selection screens: reading the answer, refusing a selection that breaks a
// dependency, the sub-screens and the choice of the directory screen.
#pragma once

#include <vector>

class Dialog;
class Product;
class ProductList;

/// Next callback of every uninstall selection screen: 0 stays on the screen, 2 goes on.
int askSelectionNext(Dialog* dialog);
/// Applies the answer and refuses, after an alert, a selection that would take away a
/// component that an installed component staying behind depends on; 0 or 2.
int verifyUninstallSelection(Dialog* dialog);
/// Sets the selected flags of the list's entries from the answer (whole entry numbers,
/// or "All"): hidden entries are unselected, a chosen top-level component is selected
/// with everything below it. The number of entries selected.
int applyUninstallSelection(Dialog* dialog, ProductList* list);

/// Selected and not failed.
bool isChosen(const Product* product);

/// The products that removing the current selection takes away (components without
/// sub-components and sub-components), as the removal order takes them when every
/// uninstall program succeeds: hidden sub-components go with the last visible one
/// of their component, hidden entries of the package with the last visible entry.
std::vector<Product*> productsToRemove(Product* package);
