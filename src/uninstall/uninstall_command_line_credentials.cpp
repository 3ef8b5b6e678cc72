// The silent run's check of the administrator's credentials against the configuration directory.
#include <cstdio>
#include <string>
#include <vector>

#include "directory/ldap_session.h"
#include "foundation/ascii.h"
#include "foundation/library_memory.h"
#include "installcore/answer_keys.h"
#include "installcore/trusted_connection_files.h"
#include "uninstall/uninstall_command_line.h"
#include "uninstall/uninstall_session.h"

namespace {

/// An allocated text of the foundation library, freed with the owner.
struct OwnedText {
    // Both texts are filled through the address of this pointer, so the destructor releases them
    // on every return path.
    ~OwnedText() { freeString(text); }
    char* text = nullptr;
};

}  // namespace

int checkSilentCredentials(Uninstaller& session, const SilentOptions& options) {
    OwnedText recordedUrl;
    OwnedText domain;
    std::vector<std::string> passedOver;
    // A URL from the command line makes the recorded one unnecessary, but the domain is read in
    // either case.
    readTrustedConfigDirectoryInfo(session.serverRoot.data(), options.url.data() ? nullptr : &recordedUrl.text, nullptr,
                                   &domain.text, &passedOver);
    for (const std::string& line : passedOver) {
        printf("WARNING: %s\n", line.c_str());
    }
    const char* url = options.url.data() ? options.url.data() : recordedUrl.text;
    // An empty -l value also ends here: it is not NULL, so it takes precedence over the recorded
    // URL, which was not even read.
    if (!url || !*url) {
        return OPTIONS_GO_ON;  // no configuration directory: the answers keep their defaults
    }
    if (!options.force && (!options.adminId.data() || !options.password.data())) {
        printf("ERROR: please specify configuration admin ID and password\n");
        return OPTIONS_FAILED;
    }
    if (!options.force && asciiCaseCompareN(url, "ldaps", 5) == 0) {
        printf("ERROR: can't run silent installation due to default SSL enabled\n"
               "Config Directory. Please specify Non-SSL enabled Config Directory\n"
               "through command line option -l <LdapURL>\n");
        return OPTIONS_FAILED;
    }
    LdapStatus status;
    bool timedOut = false;
    {
        // The connection serves only as a test and ends with this block, so the timeout flag is
        // copied out first. With -force it is still tried, but its result stops nothing.
        LdapSession directory(&status, url, options.adminId.data(), options.password.data(), nullptr, nullptr);
        timedOut = directory.timedOut();
    }
    // A directory that never answers would hang the uninstall programs as well.
    if (!options.force && timedOut) {
        printf("ERROR: the configuration directory %s did not answer in time\n", url);
        return OPTIONS_FAILED;
    }
    if (!options.force && status.code != 0) {
        printf("ERROR: authetication failure. Please re-enter configuration ID and password\n");
        return OPTIONS_FAILED;
    }
    // Reached after a successful login or with -force. In the forced case the ID and password are
    // stored unverified and may be missing altogether.
    InstallInfo* answers = session.answers;
    answers->setValue(TG_ADMIN_ID, options.adminId);
    answers->setValue(TG_ADMIN_PWD, options.password);
    answers->setValue(CONFIG_LDAP_URL, url);
    answers->setValue(DS_ADMIN_DOMAIN, domain.text);
    return OPTIONS_GO_ON;
}
