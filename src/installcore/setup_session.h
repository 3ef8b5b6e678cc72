// SetupSession: the state that setup and uninstall share for one run.
#pragma once

#include <memory>

#include "foundation/install_info.h"
#include "foundation/vr_string.h"
#include "installcore/product.h"
#include "installcore/product_list.h"
#include "installcore/wizard.h"

/// The directories of the run, the user's defaults, the server root with the
/// installation found there, the answers, the temporary install cache and the
/// package. The programs' own sessions extend it; the shared screens reach it as
/// their wizard's user data.
class SetupSession {
public:
    /// Reads the user defaults file ".vrsetup-default" of HOME.
    SetupSession();
    ~SetupSession();
    SetupSession(const SetupSession&) = delete;
    SetupSession& operator=(const SetupSession&) = delete;

    Product* package() { return &package_; }
    Product* installedPackage() { return &installedPackage_; }

    /// Reads the installed record of the server root into installedPackage and
    /// installedFlatList, and the root's configuration-directory settings into
    /// installedSettings. A root loaded before is kept as it is. 0, or -1 when
    /// the root is no directory or holds no installed component.
    int loadInstalled(const VRString& root);
    /// Reads the installed record of the server root loaded before again, as it stands now.
    int reloadInstalled();
    /// Copies the configuration directory recorded in the server root's connection
    /// files into the answers. 0, or -1 when the root records no usable URL.
    int readExistingConfig();
    /// Why the directory URL cannot be used; empty when it can.
    VRString checkLdapUrl(const char* url);
    /// Why the user (ID or DN) cannot bind with the password at the URL; empty when it can.
    VRString checkLdapBind(const char* url, const char* user, const char* password);
    /// Reads HOME/.vrsetup-default (separator mode 1) when HOME is set.
    void loadUserDefaults();
    /// Removes the temporary install cache, ends the screen and exits with the status.
    [[noreturn]] void abort(int status);

    // The checks of the shared directory screens, supplied by each program.

    /// Non-zero when the selected components need user-directory credentials.
    int needsUserDirectory();
    /// Why the administrator may not install into the domain; empty when allowed.
    VRString verifyInstallPrivilege(const char* url, const char* admin, const char* password,
                                    const char* domain);
    /// Finds the domain's user directory; empty on success, with *userDirectoryUrl
    /// a text to free with freeString. bindDN and bindPassword may be NULL.
    VRString detectUserDirectory(const char* url, const char* admin, const char* password, const char* domain,
                                 char** userDirectoryUrl, char** bindDN, char** bindPassword);
    /// Why the domain's configuration subtree cannot take an installation; empty when usable.
    VRString verifyConfigSubtree(const char* url, const char* domain);

    VRString startDir;
    /// startDir when it may be written, else the temporary directory.
    VRString workDir;
    VRString sourceDir;
    InstallInfo userDefaults;
    /// The root loaded by loadInstalled; empty before.
    VRString serverRoot;
    /// "ServerRoot", "ConfigDirectoryLdapURL", "ConfigDirectoryAdminID", "AdminDomain" of that root.
    InstallInfo installedSettings;
    /// The answers of the run, owned by the program.
    InstallInfo* answers = nullptr;
    VRString tempAnswersPath;
    /// Interactive runs only.
    std::unique_ptr<Wizard> wizard;
    /// Referring list of the package's leaves.
    std::unique_ptr<ProductList> flatList;
    /// Referring list of the installed package's leaves.
    std::unique_ptr<ProductList> installedFlatList;
    /// Bind DN and password handed to every directory check; nothing sets them.
    VRString defaultBindDN;
    VRString defaultBindPassword;

private:
    Product package_;
    Product installedPackage_;
};

/// The directory for temporary files: TMPDIR, else /tmp.
VRString temporaryDirectory();

/// The default download directory of a package.
inline constexpr char DEFAULT_SOURCE[] = "/tmp/svr4download";
/// Where packages are downloaded to: DEFAULT_SOURCE. Nothing downloads yet, so nothing reads it.
extern const char* DEFAULT_DNLD_ROOT;
