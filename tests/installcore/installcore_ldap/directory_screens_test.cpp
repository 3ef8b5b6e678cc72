// The directory-screen chains of setup and uninstall in a real terminal against the test directory server.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "dialogs/dialog_manager.h"
#include "directory/config_tree_dns.h"
#include "directory_server.h"
#include "foundation/library_memory.h"
#include "installcore/answer_keys.h"
#include "installcore/directory_screens.h"
#include "installcore/setup_session.h"
#include "pty_session.h"

using dialogtest::PtyChild;
using dialogtest::PtyResult;
using dialogtest::runInPty;
using dirtest::configUrl;
using dirtest::facts;
using dirtest::kDeadUrl;

namespace {

/// What the program-supplied checks answer in this test.
struct ProgramChecks {
    // Set before runScreens, because the screens ask for it while they run. A nonzero value leads
    // setup on to the user directory, but not uninstall.
    int needsUserDirectory = 0;
    std::string detectedUrl;  ///< empty: the user directory is not found
} checks;

// Same server as the configuration directory but under the user suffix, so a test can tell which
// of the two URLs was stored.
std::string userUrl() {
    return facts().url + "/" + facts().userSuffix;
}

/// The answers' keys that the child reports.
const char* const kReportedKeys[] = {CONFIG_LDAP_URL, DS_ADMIN_DOMAIN, TG_ADMIN_ID, TG_ADMIN_PWD,
                                     UG_LDAP_URL,     UG_ADMIN_ID,     UG_ADMIN_PWD};

/// Runs a wizard whose first step is the given screen, with answers that hold
/// "SetupType" for the setup program; reports "result", the answers' keys (absent
/// ones as "-") and what the screens' answers still hold ("held").
PtyResult runScreens(DialogInput& first, bool setupProgram, const std::string& keys,
                     const std::function<int(Dialog*)>& body = nullptr) {
    // The session, the answers and the wizard are locals of this body, so everything a test wants
    // to know must be reported before it returns.
    return runInPty([&](PtyChild& child) {
        // Set before the screen is initialised, so that code reading the locale from the
        // environment finds C and not the host's setting.
        setenv("LC_ALL", "C", 1);
        DialogManager::initScreen();
        SetupSession session;
        InstallInfo answers;
        if (setupProgram) {
            answers.setValue("SetupType", "Setup");
        }
        // The session and the wizard get the same InstallInfo, so the values reported below are
        // the ones the screens stored, whichever way they reached them. Both must be attached
        // before the first screen runs.
        session.answers = &answers;
        session.wizard = std::make_unique<Wizard>();
        session.wizard->setUserData(&session);
        session.wizard->setInstallInfo(&answers);
        first.setAsNext(session.wizard.get());
        child.ready();
        // With a body, the wizard is not started: the body gets the first screen, already linked
        // to the wizard, and its return value becomes "result".
        int result = body ? body(&first) : session.wizard->start();
        child.report("result", std::to_string(result));
        for (const char* key : kReportedKeys) {
            // The dash keeps an absent key apart from one stored with an empty value.
            child.report(key, answers.getValue(key) ? answers.getValue(key) : "-");
        }
        // The two screens' texts are joined, so "held" is empty only when neither screen still
        // keeps anything typed.
        child.report("held", std::string(askLdapUser.typed()) + askUserDirectoryAdmin.typed());
        // The exit code does not carry the wizard's result, which travels as "result". A test
        // therefore checks the exit code first, to know that the reports are complete.
        return 0;
    }, keys);
}

// The search resumes one character after each match, so overlapping matches count: "aa" occurs
// twice in "aaa".
size_t occurrences(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

class DirectoryScreens : public ::testing::Test {
protected:
    // Must stay declared before domain, which is built from it. Members are destroyed in reverse
    // order, so the server view also outlives the subtree.
    dirtest::ServerView server;
    dirtest::TestSubtree domain{server, facts().configSuffix, "ScreenDomain", {{"objectClass", "vrAdminDomain"}}};
    // Answers one administrator screen: the DN, Return, the password, Return. A chain that asks
    // for two administrators needs it twice.
    std::string login = facts().rootDn + "\r" + facts().rootPassword + "\r";
};

}  // namespace

// The checks each program supplies; the domain check asks the test server.
int SetupSession::needsUserDirectory() {
    return checks.needsUserDirectory;
}

// An empty string means success, so this check accepts everyone. The refusal of the wrong password
// in the first test therefore comes from elsewhere in the chain.
VRString SetupSession::verifyInstallPrivilege(const char*, const char*, const char*, const char*) {
    return VRString();
}

VRString SetupSession::detectUserDirectory(const char*, const char*, const char*, const char*,
                                           char** userDirectoryUrl, char**, char**) {
    // A non-empty return means that nothing was detected, and the outputs stay untouched. On
    // success only the URL is filled in, as a copy separate from checks.detectedUrl; the
    // administrator's ID and password are not supplied, so the screen still has to ask for them.
    if (checks.detectedUrl.empty()) {
        return VRString("no user directory is configured");
    }
    *userDirectoryUrl = copyString(checks.detectedUrl.c_str());
    return VRString();
}

// The returned text is what the alert shows after "ERROR: ". The fixture's subtree makes the valid
// name exist on the server, while "nosuch-domain" has no entry there.
VRString SetupSession::verifyConfigSubtree(const char*, const char* domain) {
    dirtest::ServerView server;
    return server.exists(configDomainDn(domain)) ? VRString() : VRString("no such administration domain");
}

TEST_F(DirectoryScreens, SetupChainAsksForTheUserDirectoryAfterErrorsAndBack) {
    checks.needsUserDirectory = 1;
    // The order of these keys is the order of the prompts. Each refusal needs an extra Return for
    // its alert before the same screen asks again, and a missing or surplus key would shift every
    // later answer to the wrong prompt.
    std::string keys = facts().url + "/o=Other\r"            // any base DN becomes the root suffix
                       + "nosuch-domain\r\r"                  // refused, alert dismissed
                       + domain.name() + "\r"                 //
                       + facts().rootDn + "\rwrong\r\r"       // wrong password, alert dismissed
                       + facts().rootDn + "\r\x02"            // Control-B at "Password: "
                       + "\r"                                 // the domain again, as stored
                       + login                                //
                       + userUrl() + "\r"                     // user directory not detected: asked
                       + login;
    PtyResult run = runScreens(askLdapInfo, true, keys);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.reports["result"], "0");
    EXPECT_EQ(run.reports[CONFIG_LDAP_URL], configUrl());
    EXPECT_EQ(run.reports[DS_ADMIN_DOMAIN], domain.name());
    EXPECT_EQ(run.reports[TG_ADMIN_ID], facts().rootDn);
    EXPECT_EQ(run.reports[TG_ADMIN_PWD], facts().rootPassword);
    EXPECT_EQ(run.reports[UG_LDAP_URL], userUrl());
    EXPECT_EQ(run.reports[UG_ADMIN_ID], facts().rootDn);
    EXPECT_EQ(run.reports[UG_ADMIN_PWD], facts().rootPassword);
    EXPECT_EQ(run.reports["held"], "");
    EXPECT_EQ(occurrences(run.terminal, "ERROR: no such administration domain"), 1u);
    EXPECT_EQ(occurrences(run.terminal, "ERROR: Insufficient authorization."), 1u);
    // Asked once for the refused name, once for the accepted one and once more after Control-B
    // goes back from the password.
    EXPECT_EQ(occurrences(run.terminal, "Administration Domain name"), 3u);
    EXPECT_EQ(occurrences(run.terminal, "URL of User Directory"), 1u);
    EXPECT_EQ(occurrences(run.terminal, "wrong"), 0u) << "a password is never echoed";
}

TEST_F(DirectoryScreens, SetupChainConfirmsOnlyTheAdministratorOfADetectedUserDirectory) {
    checks.needsUserDirectory = 1;
    checks.detectedUrl = userUrl();
    // The first login answers for the configuration directory's administrator, the second for the
    // user directory's. No URL is typed between them because the detected one is used.
    PtyResult run = runScreens(askLdapInfo, true, configUrl() + "\r" + domain.name() + "\r" + login + login);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.reports["result"], "0");
    EXPECT_EQ(run.reports[UG_LDAP_URL], userUrl());
    EXPECT_EQ(run.reports[UG_ADMIN_PWD], facts().rootPassword);
    EXPECT_EQ(occurrences(run.terminal, "URL of User Directory"), 0u);
    EXPECT_EQ(occurrences(run.terminal, "User Directory Admin ID or DN:"), 1u);
}

TEST_F(DirectoryScreens, WithoutUserDirectoryTheAdministratorFinishes) {
    for (bool setupProgram : {true, false}) {
        SCOPED_TRACE(setupProgram ? "setup" : "uninstall");
        // Uninstall gets 1 on purpose: even when a user directory is called for, its chain ends at
        // the administrator.
        checks.needsUserDirectory = setupProgram ? 0 : 1;
        PtyResult run = runScreens(askLdapInfo, setupProgram, configUrl() + "\r" + domain.name() + "\r" + login);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.reports["result"], "0");
        EXPECT_EQ(run.reports[TG_ADMIN_PWD], facts().rootPassword);
        // setup's user directory defaults to the configuration directory; uninstall has none.
        EXPECT_EQ(run.reports[UG_LDAP_URL], setupProgram ? configUrl() : "-");
        // Setup carries over the administrator's ID along with the URL, but the password stays
        // absent.
        EXPECT_EQ(run.reports[UG_ADMIN_ID], setupProgram ? facts().rootDn : "-");
        EXPECT_EQ(run.reports[UG_ADMIN_PWD], "-");
        EXPECT_EQ(occurrences(run.terminal, "User Directory"), 0u);
    }
}

TEST_F(DirectoryScreens, RefusedUrlsAreNotStored) {
    // A refused URL gives 0 and leaves the key absent; an accepted one gives 2 and is stored. The
    // capital letters in the first case show that the secure scheme is recognised in either case.
    struct Case {
        std::string url;
        std::string result;
        std::string stored;
        std::string shown;
    } cases[] = {
        {"LDAPS://127.0.0.1:636/o=VelmoraRoot", "0", "-", "ERROR: Enter an unsecured LDAP URL in the form"},
        {kDeadUrl, "0", "-", std::string("ERROR: Cannot connect to URL \"") + kDeadUrl + "\"."},
        {userUrl(), "2", userUrl(), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        // The check is called directly, without running the wizard. The single Return dismisses
        // the alert of a refused URL; the accepted URL raises none.
        PtyResult run = runScreens(askUserDirectoryInfo, true, "\r", [&](Dialog* dialog) {
            return checkLdapUrlAnswer(dialog, c.url.c_str(), UG_LDAP_URL);
        });
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.reports["result"], c.result);
        EXPECT_EQ(run.reports[UG_LDAP_URL], c.stored);
        // An empty text would match at every position of the terminal output, so the accepted case
        // skips the count.
        if (!c.shown.empty()) {
            EXPECT_EQ(occurrences(run.terminal, c.shown), 1u);
        }
    }
}
