/*
 * Turns a product list into a numbered menu and the typed answer back into selection flags.
 * Filling the screen and applying the answer each rebuild the same ordered list of visible
 * entries, so number n on the screen is index n - 1 on reading. Visibility and order in the list
 * must therefore not change between the two.
 */
#include "installcore/selection_screen.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "dialogs/dialog_input.h"
#include "installcore/message_fill.h"
#include "installcore/package_keys.h"
#include "installcore/product.h"
#include "installcore/product_list.h"

namespace {

constexpr char kComponentsProperty[] = "Components";
constexpr char kAll[] = "All";

std::vector<Product*> visibleEntries(ProductList* list) {
    std::vector<Product*> entries;
    for (int i = 0; i < list->count(); ++i) {
        if (list->at(i)->isVisible()) {
            entries.push_back(list->at(i));
        }
    }
    return entries;
}

/// The entry numbers of an answer of whole numbers separated by commas and blanks;
/// nothing when it holds anything else.
std::vector<int> answerNumbers(const char* answer) {
    std::vector<int> numbers;
    const char* p = answer;
    while (*p) {
        if (*p == ',' || isspace(static_cast<unsigned char>(*p))) {
            ++p;
            continue;
        }
        if (!isdigit(static_cast<unsigned char>(*p))) {
            return {};
        }
        long number = 0;
        while (isdigit(static_cast<unsigned char>(*p))) {
            // Once the value reaches 1000 further digits are dropped, so a long run cannot
            // overflow: 99999999 stops at 9999.
            number = number < 1000 ? number * 10 + (*p - '0') : number;
            ++p;
        }
        numbers.push_back(static_cast<int>(number));
    }
    return numbers;
}

/// A chosen entry is selected even when it is not checked; withDefaults adds its default sub-components.
void selectEntry(Product* entry, int withDefaults) {
    if (withDefaults) {
        entry->selectDefaults();
    }
    // Set last because selectDefaults leaves an unchecked leaf as it was, though the user named
    // it.
    entry->selected = 1;
}

}  // namespace

Dialog* newSelectionScreen(ProductList* list, const char* prompt, Dialog::NextCallback next, const char* format,
                           const char* name) {
    auto* dialog = new DialogInput(nullptr, prompt, kAll, nullptr, next, nullptr, 0);
    dialog->setText(fillMessage(format, name).data());
    // Replaces the "All" given to the constructor with the default worked out from the list.
    fillSelectionScreen(dialog, list);
    return dialog;
}

void fillSelectionScreen(Dialog* dialog, ProductList* list) {
    std::string text =
        "Components with a number in () contain additional subcomponents\n"
        "which you can select using subsequent screens.\n\n";
    std::string defaults;
    int number = 0;
    for (Product* entry : visibleEntries(list)) {
        ++number;
        const char* name = entry->get(PKG_NAME);
        text += "    " + std::to_string(number) + ". " + (name ? name : "(null)");
        // An entry with visible children shows their count and stays out of the default numbers
        // even when checked. With entries 1 and 3 checked leaves and 2 a checked parent, the
        // default is "1, 3".
        int children = entry->visibleChildCount();
        if (children == 0) {
            text += "\n";
            if (entry->isChecked()) {
                defaults += (defaults.empty() ? "" : ", ") + std::to_string(number);
            }
        } else {
            text += " (" + std::to_string(children) + ")\n";
        }
    }
    dialog->setText2(text.c_str());
    // Only the address is stored, so the list must outlive any use of this property.
    dialog->setProperty(kComponentsProperty, reinterpret_cast<long>(list));
    dialog->setDefault(defaults.empty() ? kAll : defaults.c_str());
}

int applySelectionAnswer(Dialog* dialog, ProductList* list, int withDefaults) {
    std::vector<Product*> entries = visibleEntries(list);
    // Clearing comes before the answer is read, so a rejected answer leaves the visible entries
    // unselected rather than restoring the earlier choice. It also makes the duplicate test below
    // work.
    for (Product* entry : entries) {
        entry->unselectAll();
    }
    if (entries.empty()) {
        // Nonzero, so that a list with nothing to choose from differs from an answer that selected
        // nothing.
        return 99;
    }
    std::string answer = *dialog->input() ? dialog->input() : kAll;
    if (answer[0] == 'a' || answer[0] == 'A') {
        dialog->setDefault(kAll);
        for (Product* entry : entries) {
            selectEntry(entry, withDefaults);
        }
        return static_cast<int>(entries.size());
    }
    std::vector<int> numbers = answerNumbers(answer.c_str());
    int count = static_cast<int>(entries.size());
    // The whole answer is checked before any entry is selected: with three entries, "1, 9" selects
    // none, not just the first. An answer of separators alone passes here with no numbers and ends
    // in 0 below.
    if (std::any_of(numbers.begin(), numbers.end(), [count](int n) { return n < 1 || n > count; })) {
        return 0;
    }
    int selected = 0;
    for (int number : numbers) {
        // A repeated number counts once: "2, 2" returns 1.
        if (!entries[number - 1]->selected) {
            selectEntry(entries[number - 1], withDefaults);
            ++selected;
        }
    }
    // An answer that selected nothing does not replace the default, so the previous one is offered
    // again.
    if (selected > 0) {
        dialog->setDefault(answer.c_str());
    }
    return selected;
}
