// Checks of the server root, of the components' destinations and of installing over the
// copy found there.
#include <unistd.h>

#include "foundation/ascii.h"
#include "foundation/file_checks.h"
#include "foundation/make_directories.h"
#include "foundation/message_table.h"
#include "installcore/answer_keys.h"
#include "installcore/message_fill.h"
#include "installcore/package_keys.h"
#include "installcore/server_root_lock.h"
#include "installcore/server_root_path.h"
#include "setup/installer_session.h"
#include "setup/selected_products.h"
#include "setup/server_root_safety.h"

namespace {

/// Not a server root and not empty.
constexpr int kForeignDirectory = -4;

// kForeignDirectory has no case here and takes the default message, as does any other code that is
// not listed.
VRString serverRootMessage(int code, const char* path) {
    switch (code) {
    case 0:
        return VRString();
    case MKDIRS_MKDIR_FAILED:
        return fillMessage("Can't create directory %s\n", path);
    case MKDIRS_NOT_A_DIRECTORY:
        return fillMessage("%s exists and is not a directory.\n", path);
    case MKDIRS_NOT_WRITABLE:
        return fillMessage("Can't write to %s\n", path);
    default:
        return fillMessage(getMessage("message_checkserverroot1").data(), path);
    }
}

VRString unsafeDestination(const char* place, const char* nickname) {
    return fillMessage(getMessage("message_checkdestination1").data(), {place, nickname});
}

/// Why a component's destination is refused, its missing directories made as they are
/// judged; empty when it passes.
VRString destinationRefusal(const JudgedDirectory& judged, const char* nickname) {
    if (judged.way == DirectoryWay::unsafe) {
        return unsafeDestination(judged.place.data(), nickname);
    }
    // Making the directories can itself turn up an unsafe place, so that result is looked at
    // before the plain failure codes.
    MadeDirectories made = makePlace(judged.resolved.data());
    if (made.unsafe.data()) {
        return unsafeDestination(made.unsafe.data(), nickname);
    }
    if (made.code != MKDIRS_DONE) {
        return serverRootMessage(made.code, judged.resolved.data());
    }
    return VRString();
}

}  // namespace

// An empty result means that the root was accepted and that what is installed there has been
// loaded and compared. A refusal gives the reason and clears serverRoot if it names the refused
// place.
VRString Installer::checkServerRoot(const char* typed) {
    // typed may be serverRoot's own text, which the next lines replace.
    const VRString typedRoot(typed);
    if (hasControlCharacter(typed)) {
        forgetServerRoot(typedRoot);
        return getMessage("message_checkserverroot4");
    }
    // Judged as typed, before anything is made; everything recorded names the root in one
    // form, its links resolved, whatever the working directory was and however it was spelled.
    JudgedDirectory judged = judgePlaceAsWritten(typed, startDir.data());
    if (judged.way == DirectoryWay::unsafe) {
        forgetServerRoot(typedRoot);
        return fillMessage(getMessage("message_checkserverroot3").data(), judged.place.data());
    }
    VRString path = judged.resolved;
    // Until here serverRoot may hold the typed text, from here on the resolved path. That is why
    // the refusals above pass typedRoot to forgetServerRoot and those below pass path; the wrong
    // form would not match and the refused root would stay.
    if (serverRoot.data() && serverRoot == typedRoot.data()) {
        serverRoot = path;
    }
    if (answers && answers->getValue(SERVER_ROOT) && VRString(answers->getValue(SERVER_ROOT)) == typedRoot.data()) {
        answers->setValue(SERVER_ROOT, path);
    }
    if (!path.data()) {
        return serverRootMessage(MKDIRS_MKDIR_FAILED, "");
    }
    // An empty server root is made afresh below.
    rmdir(path.data());
    int code = 0;
    // rmdir removes only an empty directory, so a root with files in it is still here. An empty
    // one gets this far only when it could not be removed, and is then accepted if it is writable.
    if (isDirectory(path.data())) {
        if (!isServerRoot(path.data()) && !isEmptyDirectory(path.data())) {
            code = kForeignDirectory;
        }
        // This replaces kForeignDirectory, so a foreign directory that is also not writable is
        // reported as not writable.
        if (!isWritable(path.data())) {
            code = MKDIRS_NOT_WRITABLE;
        }
    } else {
        MadeDirectories made = makePlace(path.data());
        if (made.unsafe.data()) {
            forgetServerRoot(path);
            return fillMessage(getMessage("message_checkserverroot3").data(), made.unsafe.data());
        }
        code = made.code;
    }
    // The exclusion compares the package with the installed products, so these have to be loaded
    // first.
    if (code == 0) {
        loadInstalled(path);
        excludeIncompatible();
    } else {
        forgetServerRoot(path);
    }
    return serverRootMessage(code, path.data());
}

// Meant to be called once the lock has been tried. The place is judged first, so an unsafe root is
// named as the cause even when the lock is not held either. Any message also clears serverRoot.
VRString Installer::checkServerRootAgain(const ServerRootLock& lock) {
    // While this run waited for the lock, another may have removed the root, and another
    // user may have put something of theirs in its place.
    VRString message;
    if (JudgedDirectory judged = judgeExistingDirectory(serverRoot.data()); judged.way == DirectoryWay::unsafe) {
        message = fillMessage(getMessage("message_checkserverroot3").data(), judged.place.data());
    } else if (!lock.held()) {
        message = lock.failure().c_str();
    }
    if (message.data()) {
        serverRoot = VRString();
    }
    return message;
}

// Stops at the first refusal. If the third destination is refused, the directories of the first
// two have already been made and their answers rewritten.
VRString Installer::checkDestinations() {
    for (int i = 0; i < flatList->count(); ++i) {
        Product* product = flatList->at(i);
        // Entries that are not selected, or have no destination of their own, are passed over.
        const char* given = isSelected(product) ? product->setting(answers, "Destination") : nullptr;
        if (!given || !*given) {
            continue;
        }
        const char* nickname = product->get(PKG_NICKNAME);
        if (hasControlCharacter(given)) {
            return fillMessage(getMessage("message_checkdestination2").data(), nickname);
        }
        JudgedDirectory judged = judgePlaceAsWritten(given, startDir.data());
        if (VRString refusal = destinationRefusal(judged, nickname); refusal.data()) {
            return refusal;
        }
        // Extraction and the records use the place as it was judged.
        if (!(judged.resolved == given)) {
            answers->setSectionValue(nickname, "Destination", judged.resolved);
        }
    }
    return VRString();
}

// Clears serverRoot only when it equals the refused path, so turning down a different directory
// leaves an accepted root in place.
void Installer::forgetServerRoot(const VRString& refused) {
    if (serverRoot.data() && serverRoot == refused) {
        serverRoot = VRString();
    }
}

// A security conflict returns at once, while a version conflict is only remembered and the loop
// goes on. With A and B incompatible the message names B; if a later C has the security conflict,
// it names C.
VRString Installer::checkOverwrite(ProductList* list) {
    VRString message;
    for (int i = 0; i < list->count(); ++i) {
        Product* product = list->at(i);
        if (!isSelected(product) || (product->versionOk && product->securityOk)) {
            continue;
        }
        if (!product->securityOk) {
            return fillMessage("You are installing %s over an\n"
                               "existing installation that is of a higher security level.\n"
                               "Installation over an incompatible security level is not\n"
                               "supported.\n",
                               displayName(product));
        }
        message = fillMessage("You are installing %s over an\n"
                              "existing installation that is incompatible.\n"
                              "Installation over an incompatible version is not\n"
                              "allowed.\n",
                              displayName(product));
    }
    return message;
}

// Reads a flag and compares nothing itself, so the comparison that sets the flag has to come
// first.
int Installer::isIdenticalInstalled(Product* product) {
    return product->identical ? 1 : 0;
}

// Returns 0 when the patch fits, 1 when it names no target or the target is not installed, 2 when
// the installed version is unknown or not the required one, and 3 when the security levels differ.
// Only the first name in PKG_APPLYTO is considered.
int Installer::patchApplicability(Product* patch) {
    std::unique_ptr<InstallInfo> targets = patch->getVersionList(PKG_APPLYTO);
    const char* target = targets ? targets->valueNameAt(0) : nullptr;
    Product* installedCopy = target ? installedFlatList->find(target) : nullptr;
    if (!installedCopy) {
        return 1;
    }
    // An installed copy is looked up only for a target taken from targets, so targets cannot be
    // null here.
    const char* required = targets->getValue(target);
    const char* installedVersion = installedCopy->get(PKG_VERSION);
    // The versions must be the same text apart from case; nothing is ordered. A patch for 4.1
    // gives 2 over an installed 4.2 and also over 4.1.0.
    if (!installedVersion || !required || !asciiEqualsIgnoreCase(required, installedVersion)) {
        return 2;
    }
    return patch->compareSecurity(installedCopy) != 0 ? 3 : 0;
}

// Only ever sets failed, so a repeated check has to clear the old marks first, as
// checkInstalledAgain does with clearExcluded.
void Installer::excludeIncompatible() {
    for (int i = 0; i < flatList->count(); ++i) {
        Product* product = flatList->at(i);
        switch (product->type()) {
        case 1:
            // An entry of this type stays available only where the identical product is already
            // installed.
            if (!isIdenticalInstalled(product)) {
                product->failed = 1;
            }
            break;
        case 2:
            if (patchApplicability(product) != 0) {
                product->failed = 1;
            }
            break;
        default:
            // A product with no installed copy under its NickName passes, and so does one equal to
            // its copy. Only a negative comparison, in version or in security, excludes it.
            if (Product* installedCopy = installedFlatList->find(product->get(PKG_NICKNAME));
                installedCopy && (product->compareVersion(installedCopy, checkBuildNumbers) < 0 ||
                                  product->compareSecurity(installedCopy) < 0)) {
                product->failed = 1;
            }
        }
    }
}
