/*
 * Carries an uninstallation from start to exit status. The constructor derives the server root
 * from the program's path, init() refuses a root it cannot accept and loads the package from its
 * records, and run() settles the selection, removes and reports. init() must succeed before run(),
 * which works on the product tree, flat list and wizard set up there. The removal leaves its
 * outcome in the object's sets and lists, from which reportWhatWasLeft works out the exit status.
 */
#include "uninstall/uninstall_session.h"

#include <cstdio>
#include <string>
#include <unistd.h>

#include "foundation/ascii.h"
#include "foundation/file_checks.h"
#include "foundation/host_queries.h"
#include "foundation/install_log.h"
#include "foundation/message_table.h"
#include "foundation/path_names.h"
#include "installcore/answer_keys.h"
#include "installcore/component_program_flags.h"
#include "installcore/component_records_trust.h"
#include "installcore/file_names.h"
#include "installcore/package_keys.h"
#include "installcore/selection_screen.h"
#include "installcore/server_root_lock.h"
#include "installcore/server_root_path.h"
#include "uninstall/uninstall_selection.h"

Uninstaller* uninstaller = nullptr;
const char* const UNINSTALL_INF = "uninstall.inf";

namespace {

constexpr char kSelectionPrompt[] = "Select the components you wish to uninstall (default: all)";
constexpr char kSuiteName[] = "Orvane";
constexpr char kCompleted[] =
    "\nUninstallation completed. UnInstall might have been unable to\n"
    "remove some files. Please check and remove them manually.\n";

/// Changes the working directory; one that cannot be entered (or is gone) is no error here.
void changeDirectory(const char* directory) {
    if (directory) {
        [[maybe_unused]] int ignored = chdir(directory);
    }
}

/// The server root: the directory that holds the program as its path is written, judged
/// on that way and resolved to the one form setup records.
JudgedDirectory programDirectory(const VRString& startDirectory, const char* programPath) {
    return judgePlaceAsWritten(dirName(programPath).data(), startDirectory.data());
}

/// 1 when every installed leaf is a console component.
int onlyConsoleLeaves(ProductList* leaves) {
    for (int i = 0; i < leaves->count(); ++i) {
        if (!leaves->at(i)->isTrue(PKG_ISQCON)) {
            return 0;
        }
    }
    // An empty list answers 0, so a package without leaves is not taken for a console one.
    return leaves->count() > 0;
}

}  // namespace

Uninstaller::Uninstaller(const char* programPath) : ownedAnswers_(std::make_unique<InstallInfo>()) {
    sourceDir = startDir;
    JudgedDirectory root = programDirectory(sourceDir, programPath);
    serverRoot = root.resolved;
    // Only remembered here, since a constructor has no status to return; init() prints the place
    // and refuses.
    if (root.way == DirectoryWay::unsafe) {
        unsafeWay_ = root.place;
    }
    answers = ownedAnswers_.get();
    setDefaults(answers);
}

Uninstaller::~Uninstaller() {
    removeAnswersFile();
    DialogManager::endScreen();
    // The object behind this pointer belongs to ownedAnswers_ and is destroyed right after this
    // body, so the base class must not find the old address.
    answers = nullptr;
}

void Uninstaller::setDefaults(InstallInfo* document) {
    VRString host = fullHostName();
    document->setValue(SERVER_ROOT, serverRoot);
    document->setValue(MACHINE_NAME, host);
    if (!document->getValue(CONFIG_LDAP_URL)) {
        document->setValue(CONFIG_LDAP_URL, VRString("ldap://") + host + ":389/o=" + domainName());
    }
    document->setValue(TG_ADMIN_ID, DEFAULT_ADMINUSER);
    // No password is built in: the default is the one the user's defaults file configures.
    document->setValue(TG_ADMIN_PWD, userDefaults.getValue(TG_ADMIN_PWD));
}

int Uninstaller::init() {
    if (!serverRoot.data()) {
        printf("ERROR: please specify a server root\n");
        return -1;
    }
    if (unsafeWay_.data()) {
        printf("ERROR: %s on the way to the server root %s can be changed by users other than root and the running "
               "user\n", unsafeWay_.data(), serverRoot.data());
        return -1;
    }
    if (!isServerRoot(serverRoot.data())) {
        printf("ERROR: %s is not a server root\n", serverRoot.data());
        return -1;
    }
    // Must come before loadPackage: opened later, it could be the lock file of a newer setup
    // directory than the one the records were read from.
    recordsLockFile_ = openServerRootLockFile(serverRoot.data());
    // Also ahead of loadPackage, so that a list another user could have changed is refused before
    // the package is built from it.
    if (std::string refusal = installedListOthersCouldChange(serverRoot.data()); !refusal.empty()) {
        printf("ERROR: The list of installed components could have been changed by another user, so nothing is "
               "removed: %s\n", refusal.c_str());
        return -1;
    }
    if (package()->loadPackage(serverRoot + "/" + SETUP_DIR, KELVORA_INF) != 0 || package()->childCount() == 0) {
        printf("ERROR: uninstallation database not found\n");
        return -1;
    }
    // What removal leaves on principle is named in the server root's setup log.
    setupOpenLog((serverRoot + "/" + SETUP_DIR + "/" + INSTALL_LOG).data());
    package()->children()->order();
    package()->selected = 1;
    package()->collectLeaves(flatList.get());
    // The flat list and the tree point to the same products, so a flag set through one shows in
    // the other, and dependentStaying can compare them by address.
    flatList->order();
    // Filled before any screen is made, because run() and the selection callbacks take their texts
    // from getMessage.
    fillMessageTable(package()->info());
    return createWizard();
}

int Uninstaller::createWizard() {
    const char* name = package()->get(PKG_NAME);
    const char* vendor = package()->get(PKG_VENDOR);
    if (QenzUmbrix) {
        Dialog::setHeader(name, vendor, "Configuration");
    } else {
        Dialog::setHeader(name, vendor);
    }
    wizard = std::make_unique<Wizard>();
    wizard->setUserData(static_cast<SetupSession*>(this));
    wizard->setInstallInfo(answers);
    DialogManager::initScreen();
    return 0;
}

int Uninstaller::run() {
    int result = 0;
    int status = 0;
    // A silent run selects everything and never starts the wizard, so result stays 0 and the
    // removal follows at once.
    if (silent) {
        for (int i = 0; i < package()->childCount(); ++i) {
            package()->child(i)->selectAll();
        }
    } else {
        ProductList* shown = package()->children();
        // Console leaves are shown as one flat list without their components. Those components are
        // marked selected here, because productsToRemove takes a selected sub-component only below
        // a chosen component.
        if (onlyConsoleLeaves(flatList.get())) {
            shown = flatList.get();
            for (int i = 0; i < package()->childCount(); ++i) {
                package()->child(i)->selected = 1;
            }
        }
        VRString format = getMessage("dialog_selection_text3");
        Dialog* screen =
            keepScreen(newSelectionScreen(shown, kSelectionPrompt, askSelectionNext, format.data(), kSuiteName));
        screen->appendTo(wizard.get());
        result = wizard->start();
    }
    // Any other result from the wizard skips the removal, and the run still exits with 0.
    if (result == 0) {
        // The programs start in /tmp, whatever the directory the run was started from;
        // that directory may be gone afterwards, when it was the server root.
        changeDirectory("/tmp");
        DialogManager::clearScreen();
        // Taken before the removal, because the plan rests on the selected and failed flags as
        // they stand now; the report then compares it with what really went.
        std::vector<Product*> going = productsToRemove(package());
        std::string refusal = removeSelected();
        changeDirectory(sourceDir.data());
        DialogManager::endScreen();
        if (!refusal.empty()) {
            printf("ERROR: %s\n", refusal.c_str());
            status = 1;
        } else {
            status = reportWhatWasLeft(going);
        }
    }
    removeAnswersFile();
    return status;
}

int Uninstaller::reportWhatWasLeft(const std::vector<Product*>& going) {
    // These entries are only warned about and do not change the exit status.
    for (const auto& [product, entry] : entriesLeft_) {
        printf("WARNING: %s of %s was not removed: %s.\n", entry.path.c_str(), displayName(product),
               entry.reason);
    }
    bool anyStays = false;
    for (Product* product : going) {
        // A product that another run removed counts as done. With one planned product in removed_,
        // one in gone_ and one in notRemoved_ with 4 files, only the last is reported as an error,
        // and the status is 1.
        if (removed_.count(product) || gone_.count(product)) {
            continue;
        }
        anyStays = true;
        auto filesLeft = notRemoved_.find(product);
        if (filesLeft != notRemoved_.end()) {
            printf("ERROR: %d installed files of %s could not be removed; its records are kept.\n",
                   filesLeft->second, displayName(product));
        } else {
            printf("ERROR: %s stays installed; its records are kept.\n", displayName(product));
        }
    }
    for (const std::string& failure : recordFailures_) {
        printf("ERROR: %s\n", failure.c_str());
    }
    if (anyStays || !recordFailures_.empty()) {
        return 1;
    }
    printf("%s", kCompleted);
    return 0;
}

const char* displayName(const Product* product) {
    const char* name = product->get(PKG_NAME);
    // A null pointer must not reach a %s of printf, so a product without a name still gets
    // printable text.
    return name ? name : "(null)";
}

// Runs at the end of run() and again in the destructor, so it has to bear a repeated call.
void Uninstaller::removeAnswersFile() {
    answersFile_.remove();
}

Dialog* Uninstaller::keepScreen(Dialog* screen) {
    screens_.emplace_back(screen);
    return screen;
}
