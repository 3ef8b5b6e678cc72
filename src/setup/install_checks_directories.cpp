// Whether the selection needs the configuration and user directories, the configuration
// directory recorded in the server root, and whether the records to be rewritten are root's.
#include <string>

#include "foundation/library_memory.h"
#include "installcore/component_records_trust.h"
#include "installcore/package_keys.h"
#include "installcore/trusted_connection_files.h"
#include "setup/installer_session.h"
#include "setup/selected_products.h"

namespace {

/// The component whose NickName names the directory server.
const char* const kDirectoryServerNickname = "slapd";

}  // namespace

// Keeps its answer in configDirectoryNeedCache, which needsUserDirectory hands out, so it has to
// run before that method and again after the selection changes.
int Installer::needsConfigDirectory() {
    Product* directoryServer = flatList->find(kDirectoryServerNickname);
    int result = 0;
    if (flatList->anyUsesLdap()) {
        result = configDirectoryNeeded(directoryServer, package()->children());
    }
    configDirectoryNeedCache = result;
    return result;
}

int Installer::configDirectoryNeeded(Product* directoryServer, ProductList* topLevel) {
    bool existing = readExistingConfig() == 0;
    bool serverSelected = isSelected(directoryServer);
    if (!existing) {
        // A directory server installed by this run becomes the configuration directory.
        return serverSelected ? 0 : 1;
    }
    if (!serverSelected) {
        return 1;
    }
    // A configuration exists and slapd is selected. The answer is still 0 when slapd's is the only
    // top-level selection, when no slapd is installed yet, or when its UseLDAP is not true. With
    // two components selected, slapd already installed and UseLDAP true, it is 1.
    if (topLevel->countSelected() == 1 || !installedFlatList->find(kDirectoryServerNickname) ||
        !directoryServer->isTrue("UseLDAP")) {
        return 0;
    }
    return 1;
}

// The selection only decides whether the question arises; the 1 or 0 then comes from the last
// needsConfigDirectory call.
int Installer::needsUserDirectory() {
    if (!flatList->anyNeedsUserDirectory()) {
        return 0;
    }
    return configDirectoryNeedCache;
}

// Returns 1 when at least one of the three values is known. They are read once and kept; if none
// is found the result is 0, the outputs stay untouched and the next call reads again. The pointers
// handed out belong to the cached members, so the caller must not free them.
int Installer::existingConfigDirectory(const char** url, const char** adminId, const char** domain) {
    // On the call that reads the values, a missing one leaves the caller's variable as it was; on
    // later calls it is set to null.
    auto hand = [](const char** out, const VRString& cached, bool always) {
        if (out && (always || cached.data())) {
            *out = cached.data();
        }
    };
    bool cached = existingUrl_.data() || existingAdminId_.data() || existingDomain_.data();
    if (!cached) {
        char* readUrl = nullptr;
        char* readAdminId = nullptr;
        char* readDomain = nullptr;
        readTrustedConfigDirectoryInfo(serverRoot.data(), &readUrl, &readAdminId, &readDomain);
        existingUrl_ = readUrl;
        existingAdminId_ = readAdminId;
        existingDomain_ = readDomain;
        freeString(readUrl);
        freeString(readAdminId);
        freeString(readDomain);
        if (!existingUrl_.data() && !existingAdminId_.data() && !existingDomain_.data()) {
            return 0;
        }
    }
    hand(url, existingUrl_, cached);
    hand(adminId, existingAdminId_, cached);
    hand(domain, existingDomain_, cached);
    return 1;
}

// The shared list is judged before the records of the selected products. The first refusal ends
// the check, and an empty result means none was found.
VRString Installer::checkRecords() {
    if (std::string refusal = installedListOthersCouldChange(serverRoot.data()); !refusal.empty()) {
        std::string message = "The list of installed components could have been changed by another user: " + refusal;
        return VRString(message.c_str());
    }
    for (int i = 0; i < flatList->count(); ++i) {
        Product* product = flatList->at(i);
        if (!isSelected(product)) {
            continue;
        }
        if (std::string refusal = recordsOthersCouldChange(serverRoot.data(), *product); !refusal.empty()) {
            const char* name = product->get(PKG_NAME);
            std::string message = std::string("The records of ") + (name ? name : "") +
                                  " could have been changed by another user: " + refusal;
            return VRString(message.c_str());
        }
    }
    return VRString();
}
