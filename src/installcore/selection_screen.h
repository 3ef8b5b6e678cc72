// The numbered component-selection screen and the reading of its answer.
#pragma once

#include "dialogs/dialog.h"

class ProductList;

/// A new input screen listing the visible entries of the list, with the format
/// filled with the name as its text ("(null)" for NULL), the prompt, the default
/// answer and the next callback. The caller owns it; its property "Components"
/// holds the list's address.
Dialog* newSelectionScreen(ProductList* list, const char* prompt, Dialog::NextCallback next, const char* format,
                           const char* name);
/// Numbers the visible entries of the list as the screen's second text; the default
/// is the numbers of the checked entries without visible sub-components, else "All".
void fillSelectionScreen(Dialog* dialog, ProductList* list);
/// Unselects the visible entries, then selects those the answer names: "All" (or any
/// answer starting with "a") selects every one, otherwise the answer is the numbers of
/// entries separated by commas and blanks; an answer holding anything else, or a number
/// no entry has, selects nothing.
/// withDefaults also selects the default sub-components of each chosen entry.
/// The number selected, 99 when the list has no visible entry. A selecting answer
/// becomes the screen's default.
int applySelectionAnswer(Dialog* dialog, ProductList* list, int withDefaults);
