/*
 * Turns the answer on a selection screen into selected flags on the product tree and decides which
 * screens come next. askSelectionNext drives it: verifyUninstallSelection applies the answer, asks
 * productsToRemove what would go, and refuses when an installed product that stays depends on a
 * chosen entry. Only a result of 2 leads on to the sub-screens, which use askSelectionNext as
 * their own callback. A top-level list can also queue one directory screen behind them.
 */
#include "uninstall/uninstall_selection.h"

#include <algorithm>
#include <memory>
#include <string>

#include "dialogs/dialog_alert.h"
#include "directory/ldap_handles.h"
#include "foundation/ascii.h"
#include "foundation/message_table.h"
#include "installcore/answer_keys.h"
#include "installcore/directory_screens.h"
#include "installcore/message_fill.h"
#include "installcore/package_keys.h"
#include "installcore/product.h"
#include "installcore/product_list.h"
#include "installcore/screen_answers.h"
#include "installcore/selection_screen.h"
#include "installcore/wizard.h"
#include "uninstall/uninstall_screens.h"
#include "uninstall/uninstall_session.h"

namespace {

constexpr char kSubselectionPrompt[] = "Specify the components you wish to uninstall";

ProductList* shownList(Dialog* dialog) {
    long address = 0;
    dialog->propertyLong("Components", &address);
    return reinterpret_cast<ProductList*>(address);
}

// The cast is unchecked, so it holds only for dialogs whose session is an Uninstaller.
Uninstaller* uninstallerOf(Dialog* dialog) {
    return static_cast<Uninstaller*>(sessionOf(dialog));
}

bool contains(const std::vector<Product*>& products, const Product* product) {
    return std::find(products.begin(), products.end(), product) != products.end();
}

/// The nicknames that go with a chosen entry: its own and those of everything below it that goes.
std::vector<const char*> nicknamesGoingWith(Product* entry, const std::vector<Product*>& going) {
    // The entry's own nickname goes in even if part of it stays: with A and B below and only A
    // going, the list holds the entry's nickname and A's.
    std::vector<const char*> nicknames{entry->get(PKG_NICKNAME)};
    ProductList below;
    entry->collectLeaves(&below);
    for (int i = 0; i < below.count(); ++i) {
        if (contains(going, below.at(i))) {
            nicknames.push_back(below.at(i)->get(PKG_NICKNAME));
        }
    }
    return nicknames;
}

/// The first installed leaf that stays but depends on one of the nicknames; NULL for none.
Product* dependentStaying(ProductList* leaves, const std::vector<Product*>& going,
                          const std::vector<const char*>& nicknames) {
    for (int i = 0; i < leaves->count(); ++i) {
        Product* leaf = leaves->at(i);
        if (contains(going, leaf)) {
            continue;
        }
        std::unique_ptr<InstallInfo> dependencies = leaf->getVersionList(PKG_DEPENDENCIES);
        for (const char* nickname : nicknames) {
            // Any value stored under the nickname counts as a dependency; what the value says is
            // not compared.
            if (dependencies && nickname && dependencies->getValue(nickname)) {
                return leaf;
            }
        }
    }
    return nullptr;
}

/// The one directory screen that follows the selection, if the removal needs the directory.
void chooseDirectoryScreen(Uninstaller* session, Wizard* wizard) {
    std::vector<Product*> going = productsToRemove(session->package());
    // Judged on what will really go, hidden products included, not on the entries shown.
    if (std::none_of(going.begin(), going.end(), [](Product* p) { return p->isTrue(PKG_USELDAP); })) {
        return;
    }
    if (session->readExistingConfig() != 0) {
        return;
    }
    InstallInfo* answers = wizard->installInfo();
    const char* url = answers->getValue(CONFIG_LDAP_URL);
    LDAPURLDesc* parsed = nullptr;
    if (url && asciiCaseCompareN(url, "ldaps", 5) == 0) {
        // The user confirms or corrects the plain form of a secure URL.
        if (ldap_url_parse(url, &parsed) == LDAP_URL_SUCCESS) {
            LdapUrlPtr owned(parsed);
            std::string plain = std::string("ldap://") + (parsed->lud_host ? parsed->lud_host : "") + ":389/" +
                                (parsed->lud_dn ? parsed->lud_dn : "");
            answers->setValue(CONFIG_LDAP_URL, plain.c_str());
        }
        askLdapInfo.appendTo(wizard);
    } else if (session->checkLdapUrl(url).data()) {
        askLocalUninst.appendTo(wizard);
    } else {
        askLdapUser.appendTo(wizard);
    }
}

}  // namespace

int applyUninstallSelection(Dialog* dialog, ProductList* list) {
    for (int i = 0; i < list->count(); ++i) {
        if (!list->at(i)->isVisible()) {
            list->at(i)->selected = 0;
        }
    }
    int count = applySelectionAnswer(dialog, list, 0);
    if (list->topLevel()) {
        for (int i = 0; i < list->count(); ++i) {
            Product* entry = list->at(i);
            if (entry->isVisible() && entry->selected) {
                // Everything below a chosen component starts out selected; the sub-screens that
                // follow can then narrow it.
                entry->selectAll();
            }
        }
    }
    return count;
}

int verifyUninstallSelection(Dialog* dialog) {
    ProductList* list = shownList(dialog);
    if (applyUninstallSelection(dialog, list) == 0) {
        return 0;
    }
    Uninstaller* session = uninstallerOf(dialog);
    // Worked out over the whole package, since choosing the last visible entry also takes hidden
    // products that are not on this list.
    std::vector<Product*> going = productsToRemove(session->package());
    for (int i = 0; i < list->count(); ++i) {
        Product* entry = list->at(i);
        if (!isChosen(entry)) {
            continue;
        }
        Product* dependent = dependentStaying(session->flatList.get(), going, nicknamesGoingWith(entry, going));
        if (dependent) {
            const char* dependentName = dependent->get(PKG_NAME);
            VRString message = fillMessage(getMessage("message_uninst_verifyselection1").data(),
                                           {dependentName, entry->get(PKG_NAME), dependentName, dependentName});
            DialogAlert(message.data()).execute();
            return 0;
        }
    }
    return 2;
}

int askSelectionNext(Dialog* dialog) {
    int result = verifyUninstallSelection(dialog);
    if (result != 2) {
        return result;
    }
    Uninstaller* session = uninstallerOf(dialog);
    Wizard* wizard = session->wizard.get();
    ProductList* list = shownList(dialog);
    if (list->topLevel()) {
        // Only the top-level list rebuilds all that follows. A sub-screen must leave the queue
        // alone, as it holds the other components' sub-screens and the directory screen.
        wizard->truncate();
    }
    VRString format = getMessage("dialog_selection_text3");
    for (int i = 0; i < list->count(); ++i) {
        Product* entry = list->at(i);
        if (isChosen(entry) && entry->visibleChildCount() > 0) {
            Dialog* screen = newSelectionScreen(entry->children(), kSubselectionPrompt, askSelectionNext,
                                                format.data(), entry->get(PKG_NAME));
            // The session owns the screen from here on, which keeps it alive after this function
            // returns.
            session->keepScreen(screen)->appendTo(wizard);
        }
    }
    dialog->setAnswered(1);
    if (list->topLevel()) {
        // Decided while everything below the chosen components is still selected, so it also
        // covers a product that a later sub-screen deselects.
        chooseDirectoryScreen(session, wizard);
    }
    return 2;
}
