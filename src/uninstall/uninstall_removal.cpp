// The removal of the selected components in reverse order, each with its uninstall programs.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

#include "dialogs/dialog.h"
#include "dialogs/dialog_manager.h"
#include "foundation/install_log.h"
#include "installcore/answer_keys.h"
#include "installcore/component_program_flags.h"
#include "installcore/component_records_trust.h"
#include "installcore/package_keys.h"
#include "installcore/product.h"
#include "installcore/server_root_lock.h"
#include "uninstall/uninstall_selection.h"
#include "uninstall/uninstall_session.h"

namespace {

/// True when the file is open but no longer in any directory: the run that empties a
/// setup directory unlinks its lock file last.
bool unlinked(const UniqueFd& file) {
    struct stat status;
    return file.valid() && fstat(file.get(), &status) == 0 && status.st_nlink == 0;
}

/// Bytes read for the answer to the failure prompt, with the line end and NUL.
constexpr int kAnswerSize = 48;

/// The values handed to the programs in UTF-8.
const char* const kConvertedKeys[] = {SERVER_ROOT, CONFIG_LDAP_URL, TG_ADMIN_ID, TG_ADMIN_PWD, DS_ADMIN_DOMAIN};

/// Asks on the plain terminal whether to go on after a failed pre-uninstall program.
/// Enter alone, end of input, n, N or any other control character mean no.
bool continueAfterFailure(const Product* product) {
    printf("ERROR. Failure uninstalling %s. Do you want to continue [n]? ", displayName(product));
    fflush(stdout);
    char line[kAnswerSize];
    bool answered = fgets(line, sizeof line, stdin) != nullptr;
    // No terminal echoed a line end: later lines would land on the question's line.
    if (!answered || !isatty(STDIN_FILENO)) {
        putchar('\n');
        fflush(stdout);
    }
    if (!answered) {
        return false;
    }
    auto first = static_cast<unsigned char>(line[0]);
    return first != 'n' && first != 'N' && first >= 32;
}

}  // namespace

std::string Uninstaller::removeSelected() {
    // No other installation changes this root until its records are cleaned up; a root
    // another run removed meanwhile is not made again.
    ServerRootLock lock(serverRoot.data(), LockDirectory::Existing);
    if (!lock.held() && lock.error() != ENOENT && !unlinked(recordsLockFile_)) {
        return lock.failure();
    }
    // Once another run has emptied the setup directory, what the records named is gone, and
    // whatever the path leads to now is none of this run's.
    bool sameRecords = lock.held() && (!recordsLockFile_.valid() || lock.isOn(recordsLockFile_.get()));
    forgetGoneComponents(sameRecords);
    if (!sameRecords) {
        return std::string();
    }
    answers->setMode(1);
    for (const char* key : kConvertedKeys) {
        answers->toUTF8IfNeeded(key);
    }
    const char* path = answersFile_.write(*answers, temporaryDirectory().data());
    if (!path) {
        return std::string("cannot write the answers file for the uninstall programs in ") +
               temporaryDirectory().data() + ": nothing removed";
    }
    tempAnswersPath = path;
    for (int i = package()->childCount() - 1; i >= 0; --i) {
        Product* component = package()->child(i);
        if (!isChosen(component)) {
            continue;
        }
        removeVisibleLeafOrSubcomponents(component);
        removeHiddenSubcomponents(component);
        DialogManager::initScreen();
    }
    removeHiddenSubcomponents(package());
    if (!QenzUmbrix) {
        cleanSetupDirectory();
    }
    return std::string();
}

void Uninstaller::removeVisibleLeafOrSubcomponents(Product* component) {
    if (component->childCount() == 0) {
        // A visible component without sub-components goes as a unit; hidden ones go
        // with the last visible entry of the package.
        if (component->isVisible()) {
            removeComponent(component);
        }
        return;
    }
    for (int j = component->childCount() - 1; j >= 0; --j) {
        if (isChosen(component->child(j))) {
            removeComponent(component->child(j));
        }
    }
}

void Uninstaller::removeHiddenSubcomponents(Product* product) {
    if (product->children()->anyVisibleNotSelected()) {
        return;
    }
    for (int i = 0; i < product->childCount(); ++i) {
        Product* child = product->child(i);
        if (child->childCount() > 0) {
            for (int j = 0; j < child->childCount(); ++j) {
                Product* hidden = child->child(j);
                if (!hidden->isVisible() && !isChosen(hidden)) {
                    hidden->selected = 1;
                    removeComponent(hidden);
                }
            }
        } else if (!child->isVisible() && !removed_.count(child)) {
            child->selected = 1;
            removeComponent(child);
        }
    }
}

void Uninstaller::removeComponent(Product* product) {
    if (gone_.count(product)) {
        return;
    }
    // A hidden entry may be tried twice: only its last attempt counts.
    notRemoved_.erase(product);
    entriesLeft_.erase(std::remove_if(entriesLeft_.begin(), entriesLeft_.end(),
                                      [product](const auto& left) { return left.first == product; }),
                       entriesLeft_.end());
    DialogManager::endScreen();
    if (std::string refusal = recordsOthersCouldChange(serverRoot.data(), *product); !refusal.empty()) {
        printf("ERROR: The records of %s could have been changed by another user, so it is not removed: %s\n",
               displayName(product), refusal.c_str());
        setupLog(FATAL, "Uninstall", "The records of %s could have been changed by another user: %s",
                 displayName(product), refusal.c_str());
        product->failed = 1;
        return;
    }
    if (product->runPreUninstall(serverRoot.data(), tempAnswersPath.data()) != 0 && !continueAfterFailure(product)) {
        product->failed = 1;
        return;
    }
    product->failed = 0;
    DialogManager::initScreen();
    Dialog::print((VRString("Uninstalling ") + displayName(product) + "...\n").data());
    std::vector<Product::EntryLeft> refused;
    int left = product->removeFiles(serverRoot.data(), &refused);
    for (Product::EntryLeft& entry : refused) {
        entriesLeft_.emplace_back(product, std::move(entry));
    }
    DialogManager::endScreen();
    product->runPostUninstall(serverRoot.data(), tempAnswersPath.data());
    DialogManager::initScreen();
    const char* moved = product->get(PKG_POSTUNINSTALL);
    if (moved && *moved) {
        unlink(moved);
    }
    if (left > 0) {
        // Its file log and records stay, so that what is left can still be found.
        product->failed = 1;
        notRemoved_[product] = left;
        return;
    }
    removed_.insert(product);
}
