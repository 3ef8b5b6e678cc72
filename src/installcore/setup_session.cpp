/*
 * Gathers the state of one run: the start and work directories, the user's defaults and the record
 * of an installed server root. loadInstalled remembers its root in serverRoot and takes a second
 * call for that root as done, so reloadInstalled blanks the field to force a fresh read.
 * Connection settings pass through a short-lived holder that frees its strings once they have been
 * handed to installedSettings or to the answers.
 */
#include "installcore/setup_session.h"

#include <cstdlib>
#include <string>

#include <unistd.h>

#include "dialogs/dialog_manager.h"
#include "directory/ldap_handles.h"
#include "foundation/file_checks.h"
#include "foundation/library_memory.h"
#include "foundation/path_names.h"
#include "installcore/answer_keys.h"
#include "installcore/file_names.h"
#include "installcore/trusted_connection_files.h"

namespace {

constexpr char kUserDefaultsFile[] = ".vrsetup-default";

/// The three settings of readConfigDirectoryInfo, freed with the record.
struct ConfigDirectorySettings {
    // The members' initialisers run before this body, so the reader is handed pointers that are
    // already null.
    explicit ConfigDirectorySettings(const char* serverRoot) {
        readTrustedConfigDirectoryInfo(serverRoot, &url, &adminId, &adminDomain);
    }
    ~ConfigDirectorySettings() {
        freeString(url);
        freeString(adminId);
        freeString(adminDomain);
    }
    // A copy would free the same three strings a second time.
    ConfigDirectorySettings(const ConfigDirectorySettings&) = delete;
    ConfigDirectorySettings& operator=(const ConfigDirectorySettings&) = delete;

    char* url = nullptr;
    char* adminId = nullptr;
    char* adminDomain = nullptr;
};

}  // namespace

const char* DEFAULT_DNLD_ROOT = DEFAULT_SOURCE;

VRString temporaryDirectory() {
    const char* directory = getenv("TMPDIR");
    // A TMPDIR that is set but empty counts as unset.
    return VRString(directory && *directory ? directory : "/tmp");
}

SetupSession::SetupSession()
    : startDir(currentDirectory()),
      flatList(std::make_unique<ProductList>()),
      installedFlatList(std::make_unique<ProductList>()) {
    workDir = isWritable(startDir.data()) ? startDir : temporaryDirectory();
    loadUserDefaults();
}

SetupSession::~SetupSession() = default;

void SetupSession::loadUserDefaults() {
    const char* home = getenv("HOME");
    if (!home || !*home) {
        return;
    }
    std::string path = std::string(home) + "/" + kUserDefaultsFile;
    userDefaults.setMode(1);
    userDefaults.load(path.c_str());
}

int SetupSession::loadInstalled(const VRString& root) {
    if (!isDirectory(root.data())) {
        return -1;
    }
    if (serverRoot.data()) {
        if (serverRoot == root) {
            return 0;
        }
        // The list refers to leaves of installedPackage_, so it is emptied before the products it
        // points to are reset.
        installedFlatList->clear();
        installedPackage_.reset();
    }
    serverRoot = root;
    installedSettings.clear();
    if (installedPackage_.loadPackage(root + "/" + SETUP_DIR, KELVORA_INF) != 0) {
        installedPackage_.reset();
        return -1;
    }
    installedPackage_.collectLeaves(installedFlatList.get());
    installedSettings.setValue(SERVER_ROOT, root);
    ConfigDirectorySettings settings(root.data());
    installedSettings.setValue(CONFIG_LDAP_URL, settings.url);
    installedSettings.setValue(TG_ADMIN_ID, settings.adminId);
    installedSettings.setValue(DS_ADMIN_DOMAIN, settings.adminDomain);
    return 0;
}

int SetupSession::reloadInstalled() {
    installedFlatList->clear();
    installedPackage_.reset();
    // loadInstalled takes its root by reference and compares it with serverRoot, so it needs a
    // copy that survives the blanking.
    VRString root = serverRoot;
    serverRoot = VRString();
    int result = loadInstalled(root);
    // loadInstalled returns before recording the root when the directory is gone; this keeps the
    // root known even then.
    serverRoot = root;
    return result;
}

int SetupSession::readExistingConfig() {
    ConfigDirectorySettings settings(serverRoot.data());
    LDAPURLDesc* parsed = nullptr;
    if (!answers || !settings.url || ldap_url_parse(settings.url, &parsed) != LDAP_URL_SUCCESS) {
        return -1;
    }
    // The parse only proves that the URL is well formed; the answers get the text as recorded.
    LdapUrlPtr owned(parsed);
    answers->setValue(CONFIG_LDAP_URL, settings.url);
    answers->setValue(DS_ADMIN_DOMAIN, settings.adminDomain);
    answers->setValue(TG_ADMIN_ID, settings.adminId);
    return 0;
}

void SetupSession::abort(int status) {
    if (tempAnswersPath.data()) {
        // exit does not destroy objects on the stack, so the clean-up is done here first.
        unlink(tempAnswersPath.data());
    }
    DialogManager::endScreen();
    exit(status);
}
