// The configuration- and user-directory screens that setup and uninstall share, with their checks.
#pragma once

#include "dialogs/dialog_input.h"

/// The chain: askLdapInfo -> askInstallDN -> askLdapUser -> (setup, when the components
/// need a user directory) askUserDirectoryInfo -> askUserDirectoryAdmin, or directly
/// askUserDirectoryAdmin when the user directory was found. The screens reach the answers
/// and the session (a SetupSession) through their wizard.
extern DialogInput askLdapInfo;
extern DialogInput askInstallDN;
extern DialogInput askLdapUser;
extern DialogInput askUserDirectoryInfo;
extern DialogInput askUserDirectoryAdmin;

int askLdapInfoSetup(Dialog* dialog);
int askLdapInfoNext(Dialog* dialog);
int askInstallDNSetup(Dialog* dialog);
int askInstallDNNext(Dialog* dialog);
int askLdapUserSetup(Dialog* dialog);
int askLdapUserNext(Dialog* dialog);
int askUserDirectoryInfoSetup(Dialog* dialog);
int askUserDirectoryInfoNext(Dialog* dialog);
int askUserDirectoryAdminSetup(Dialog* dialog);
int askUserDirectoryAdminNext(Dialog* dialog);

/// 2 when the URL can be used, and then it is stored as the answers' key; 0 after an
/// error alert (a secure "ldaps" URL, or one the session's check refuses).
int checkLdapUrlAnswer(Dialog* dialog, const char* url, const char* key);
/// Asks "Password: " without echo until something is typed and binds as the administrator:
/// 2 bound (the password stays the dialog's typed text), 1 Control-B, 0 after an error alert.
int askPasswordAndBind(Dialog* dialog, const char* url, const char* admin);
/// 2 when the session allows the administrator to install into the domain, else 0 after an alert.
int checkPrivilegeAnswer(Dialog* dialog, const char* url, const char* admin, const char* password,
                         const char* domain);
/// 0 when no user directory is needed; else chains askUserDirectoryAdmin when the session
/// finds the domain's user directory, askUserDirectoryInfo when not, and returns 1.
int chooseUserDirectoryScreen(Dialog* dialog);

/// The setup callback of setup's welcome screen: the configuration texts for the
/// integrated variant ("QenzUmbrix" "true" in the answers), else the installation texts.
int welcomeSetup(Dialog* dialog);
