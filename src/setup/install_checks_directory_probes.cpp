// The probes of the configuration directory that the shared directory screens make through the session.
#include "directory/config_tree_domains.h"
#include "directory/ldap_session.h"
#include "directory/user_directory_info.h"
#include "foundation/ldap_url_text.h"
#include "foundation/message_table.h"
#include "installcore/message_fill.h"
#include "setup/installer_session.h"

namespace {

bool hasText(const char* text) {
    return text && *text;
}

// Turns the code of ensureAdminDomain into the text for the user, empty for 0. A code without a
// case of its own gets the general message, which names the admin.
VRString installPrivilegeMessage(int code, const char* admin, const char* domain) {
    switch (code) {
    case 0:
        return VRString();
    case DIRECTORY_NO_ROOT_SUFFIX:
        return getMessage("message_verifyinstallprivilege1");
    case DIRECTORY_NO_ADMIN_DOMAIN:
        // With no domain given there is no name to show, so the message is filled with the default
        // container and root instead.
        if (!hasText(domain)) {
            return fillMessage(getMessage("message_verifyinstallprivilege2").data(),
                               {DEFAULT_KV_CONTAINER_RDN, DEFAULT_ROOT_DN});
        }
        return fillMessage(getMessage("message_verifyinstallprivilege3").data(), domain);
    default:
        return fillMessage(getMessage("message_verifyinstallprivilege4").data(), admin);
    }
}

}  // namespace

// Success is an empty result. The default bind DN and password go into the session beside the
// typed ones, which the other two probes do not do.
VRString Installer::verifyInstallPrivilege(const char* url, const char* admin, const char* password,
                                           const char* domain) {
    // Declared before the session, which holds on to its address at least while it is constructed,
    // so that it is destroyed after it.
    LdapStatus status;
    LdapSession session(&status, url, admin, password, defaultBindDN.data(), defaultBindPassword.data());
    // Null and an empty string both mean no domain here; they are passed on in one form, as null.
    int code = ensureAdminDomain(&session, hasText(domain) ? domain : nullptr);
    return installPrivilegeMessage(code, admin, domain);
}

// Tries two sources in turn and returns an empty string as soon as one answers with 0. The three
// output pointers are passed straight through to the lookups, which fill them.
VRString Installer::detectUserDirectory(const char* url, const char* admin, const char* password, const char* domain,
                                        char** userDirectoryUrl, char** bindDN, char** bindPassword) {
    LdapStatus status;
    LdapSession session(&status, url, admin, password, nullptr, nullptr);
    int code = getAdminGroupUserDirectoryInfo(&session, domain, session.host(), serverRoot.data(), userDirectoryUrl,
                                              bindDN, bindPassword);
    // The lookup for this host and server root comes first, since it is the more specific; the one
    // that knows only the domain is the fallback and writes to the same outputs.
    if (code != 0) {
        code = getUserDirectoryInfo(&session, domain, userDirectoryUrl, bindDN, bindPassword);
    }
    if (code != 0) {
        return VRString("Setup is unable to detect User Directory Informations from the Server\n");
    }
    return VRString();
}

// The session gets no admin, password or default credentials, so the probe can run before the user
// has typed any.
VRString Installer::verifyConfigSubtree(const char* url, const char* domain) {
    LdapStatus status;
    LdapSession session(&status, url, nullptr, nullptr, nullptr, nullptr);
    if (checkAdminDomain(&session, domain) == 0) {
        return VRString();
    }
    return fillMessage("The Server Configuration directory subtree appears not to be set up\n"
                       "correctly for the installation of Orvane Server products. Please contact\n"
                       "your directory administrator to verify that the you have write\n"
                       "access to %s\n",
                       domain);
}

// The shared screens reach setup's checks through the session they were given.

int SetupSession::needsUserDirectory() {
    // The downcast is not checked at run time, so the session must really be an Installer. This
    // holds for the three forwarders below as well, each of which ends in the Installer method of
    // the same name.
    return static_cast<Installer*>(this)->needsUserDirectory();
}

VRString SetupSession::verifyInstallPrivilege(const char* url, const char* admin, const char* password,
                                              const char* domain) {
    return static_cast<Installer*>(this)->verifyInstallPrivilege(url, admin, password, domain);
}

VRString SetupSession::detectUserDirectory(const char* url, const char* admin, const char* password,
                                           const char* domain, char** userDirectoryUrl, char** bindDN,
                                           char** bindPassword) {
    return static_cast<Installer*>(this)->detectUserDirectory(url, admin, password, domain, userDirectoryUrl,
                                                              bindDN, bindPassword);
}

VRString SetupSession::verifyConfigSubtree(const char* url, const char* domain) {
    return static_cast<Installer*>(this)->verifyConfigSubtree(url, domain);
}
