/*
 * Defines the question screens of a web server installation as global dialog objects, each joining
 * a text, a prompt and a default with a Setup and a Next function. A Setup function names the
 * answer key whose value the screen offers; the Next function then checks what was entered and
 * writes it to the install answers. Next functions return 2 once the answer is taken, 0 when it is
 * refused, and 1 when a further read inside the screen fails. The two port screens also share
 * adminPort, so the administration port has to be asked first. The list functions at the end fix
 * that order.
 */
#include "web-preinstall/web_screens.h"

#include <string>

#include "foundation/file_checks.h"
#include "foundation/user_queries.h"
#include "installcore/answer_keys.h"
#include "web-preinstall/install_java_version.h"
#include "web-preinstall/port_check.h"
#include "web-preinstall/screen_support.h"

namespace {

const char* const DEFAULT_KV_USERID = "nobody";
const char* const DEFAULT_SYSUSER = "root";

// Used twice in askKVUserNext, because the check of the user alone and the check of user and group
// can each report an unknown user. The one %s takes the user name.
const char* const kUserMissing =
    "ERROR: The user %s does not currently exist.\n       Choose another, or create it and choose it again.\n";

// Prepares the default of the user only. The group is a second prompt on the same screen, so
// askKVUserNext fetches and shows its default itself.
int askKVUserSetup(Dialog* screen) {
    setScreenDefault(screen, "KelvoraUserID");
    return 0;
}

/// The user, then on the same screen the group; both must suit the server.
int askKVUserNext(Dialog* screen) {
    std::string user = screen->input();
    if (user.empty()) {
        return 0;
    }
    // The user is judged before the group is asked for, so an unusable name is refused without a
    // second question.
    switch (checkRunAsUser(user.c_str())) {
    case RUNAS_USER_OK:
        break;
    case RUNAS_USER_UNKNOWN:
        showError(formatMessage(kUserMissing, user.c_str()).c_str());
        return 0;
    // Every result other than the two named above is refused, so a result code added later cannot
    // pass as a usable user.
    default:
        showError("ERROR: The system will not allow you to run the Web Server\n"
                  "       as that user. Please choose another one.\n");
        return 0;
    }
    InstallInfo* answers = screenAnswers(screen);
    // The stored group can be NULL, and a std::string must not be built from a null pointer, so a
    // missing value becomes an empty text and the prompt shows "[]".
    const char* shownGroup = answers->getValue("KelvoraGroup");
    std::string group = shownGroup ? shownGroup : "";
    Dialog::print(formatMessage("%s [%s]: ", "System Group", group.c_str()).c_str());
    if (!screen->readInput()) {
        return 1;
    }
    // An empty line keeps the group shown in the brackets: with "web" shown, Enter gives "web" and
    // typing "staff" gives "staff". The user was copied into its own string before this read,
    // since typed() now holds the group.
    if (screen->typed()[0]) {
        group = screen->typed();
    }
    switch (checkRunAsUserGroup(user.c_str(), group.c_str())) {
    case RUNAS_GROUP_OK:
        // Both answers are stored together and only after the pair has passed, so a refusal or a
        // failed read leaves the earlier user and group as they were.
        answers->setValue("KelvoraUserID", user.c_str());
        answers->setValue("KelvoraGroup", group.c_str());
        return 2;
    case RUNAS_GROUP_USER_UNKNOWN:
        showError(formatMessage(kUserMissing, user.c_str()).c_str());
        return 0;
    case RUNAS_GROUP_UNKNOWN:
        showError(formatMessage("ERROR: The group %s does not currently exist.\n"
                                "       Choose another, or create it and choose it again.\n",
                                group.c_str()).c_str());
        return 0;
    case RUNAS_GROUP_NOT_MEMBER:
        showError(formatMessage("ERROR: The system user %s is not in the %s group.\n"
                                "       Choose another user / group, or add user to group and choose it again.\n",
                                user.c_str(), group.c_str()).c_str());
        return 0;
    default:
        showError("ERROR: The system will not allow you to run the Web Server\n"
                  "       as that user / group. Please choose another user / group.\n");
        return 0;
    }
}

int askAdminUserSetup(Dialog* screen) {
    setScreenDefault(screen, "AdminSysUser");
    return 0;
}

int askAdminUserNext(Dialog* screen) {
    std::string user = screen->input();
    if (user.empty()) {
        return 0;
    }
    // Stored before the check, unlike in askKVUserNext: after a refusal the answers hold the
    // refused name until another one replaces it.
    screenAnswers(screen)->setValue("AdminSysUser", user.c_str());
    switch (checkRunAsUser(user.c_str())) {
    case RUNAS_USER_OK:
        return 2;
    case RUNAS_USER_UNKNOWN:
        showError(formatMessage("ERROR: The user %s does not currently exist.\n"
                                "       Choose another, or create it an choose it again.\n",
                                user.c_str()).c_str());
        return 0;
    default:
        showError("ERROR: The system will not allow you to run the Administration\n"
                  "       Server as that user. Please choose another one.\n");
        return 0;
    }
}

int askAdminLoginSetup(Dialog* screen) {
    setScreenDefault(screen, "AdminName");
    return 0;
}

/// The name, then the password typed twice without echo.
int askAdminLoginNext(Dialog* screen) {
    InstallInfo* answers = screenAnswers(screen);
    std::string name = screen->input();
    // An empty name is not refused; the stored one stays and the password is asked next. A name
    // that was entered is kept even when the passwords then fail to match.
    if (!name.empty()) {
        answers->setValue("AdminName", name.c_str());
    }
    std::string password;
    // The first entry is copied to a local string because the second read replaces what typed()
    // returns. From here on, each way out of the function must wipe that copy.
    if (!readNonEmptyPassword(screen, "Web Server Admin Server Password: ", password)) {
        return 1;
    }
    Dialog::print("Web Server Admin Server Password (again): ");
    if (!screen->readPassword()) {
        wipeText(password);
        return 1;
    }
    // The result is kept in a flag so that the copy can be wiped once, before the paths for equal
    // and different passwords part.
    bool same = password == screen->typed();
    if (same) {
        // Reached only when both entries agree, so a mismatch leaves an earlier password answer
        // unchanged.
        answers->setValue("AdminPassword", password.c_str());
    }
    wipeText(password);
    if (!same) {
        showError("ERROR: Passwords don't match.");
        return 0;
    }
    return 2;
}

int askAdminPortSetup(Dialog* screen) {
    setScreenDefault(screen, "AdminPort");
    return 0;
}

int askAdminPortNext(Dialog* screen) {
    std::string text = screen->input();
    if (text.empty()) {
        return 0;
    }
    screenAnswers(screen)->setValue("AdminPort", text.c_str());
    // Forgets the port accepted on an earlier pass. Otherwise, going back and confirming 8888
    // again would meet the screen's own earlier choice as a port already taken. After a refusal
    // the reset value stays.
    adminPort = -3;
    if (const char* message = checkPort(text.c_str())) {
        showError(message);
        return 0;
    }
    // Set only once the port has passed, so that the check on the web server port screen compares
    // against an accepted port and not a refused one.
    adminPort = portNumber(text.c_str());
    return 2;
}

int askHTTPVirtualServerPortSetup(Dialog* screen) {
    setScreenDefault(screen, "HttpPort");
    return 0;
}

/// The accepted administration port counts as taken here.
int askHTTPVirtualServerPortNext(Dialog* screen) {
    std::string text = screen->input();
    if (text.empty()) {
        return 0;
    }
    screenAnswers(screen)->setValue("HttpPort", text.c_str());
    // No comparison with adminPort is written here; checkPort makes it. With 8888 accepted for
    // administration, entering 8888 again is refused through its message.
    if (const char* message = checkPort(text.c_str())) {
        showError(message);
        return 0;
    }
    return 2;
}

int askDocRootSetup(Dialog* screen) {
    setScreenDefault(screen, "HttpDocRoot");
    return 0;
}

/// Stores the text of a screen that only needs an answer.
int storeNonEmptyAnswer(Dialog* screen, const char* key) {
    std::string text = screen->input();
    if (text.empty()) {
        return 0;
    }
    screenAnswers(screen)->setValue(key, text.c_str());
    return 2;
}

// Only an empty text is refused. Whether the directory exists is not looked at here.
int askDocRootNext(Dialog* screen) {
    return storeNonEmptyAnswer(screen, "HttpDocRoot");
}

int askStartOnBootSetup(Dialog* screen) {
    setScreenDefault(screen, "StartOnBoot");
    return 0;
}

/// Any text is taken as it is.
int askStartOnBootNext(Dialog* screen) {
    return storeNonEmptyAnswer(screen, "StartOnBoot");
}

/// The JDK screen offers no default: the directory must be typed.
int askJDKDirSetup(Dialog*) {
    return 0;
}

int askJDKDirNext(Dialog* screen) {
    // Takes typed() where the other screens start from input(), so that only what the user enters
    // now can count.
    std::string dir = screen->typed();
    // The empty test has to come first: an empty directory would make the path "/bin/javac" and
    // could accept a compiler that lies there. For "/opt/jdk" the file looked for is
    // "/opt/jdk/bin/javac".
    if (dir.empty() || !fileExists((dir + "/bin/javac").c_str())) {
        showError("ERROR: Invalid JDK directory.\n");
        return 0;
    }
    // Asked only after the compiler was found, and the directory is stored only after both checks,
    // so JDK_DIR never receives a refused directory from this screen.
    if (!httpconf_check_java_version(dir.c_str())) {
        showError("ERROR: Invalid JDK version.\n");
        return 0;
    }
    screenAnswers(screen)->setValue("JDK_DIR", dir.c_str());
    return 2;
}

int askJDKLibpathSetup(Dialog* screen) {
    setScreenDefault(screen, "JDK_LIBPATH");
    return 0;
}

/// Nothing typed keeps the value the section has.
int askJDKLibpathNext(Dialog* screen) {
    // The one Next function that accepts an empty answer: it returns 2 in either case, and an
    // empty text merely skips the store.
    const char* text = screen->input();
    if (text[0]) {
        screenAnswers(screen)->setValue("JDK_LIBPATH", text);
    }
    return 2;
}

}  // namespace

// The dialogs are globals because the lists below hand out their addresses, which therefore stay
// valid for the whole run.
DialogInput askKVUser(
    "Choose a Unix user and group to represent the Orvane Web Server\n"
    "in the user directory.  The Web Server will run as this user.\n"
    "It is recommended that this user should have no privileges\n"
    "in the computer network system.  The Administration Server\n"
    "will give this group some permissions in the server root\n"
    "to perform server-specific operations.\n\n"
    "If you have not yet created a user and group for the Web Server,\n"
    "create this user and group using your native UNIX system utilities.\n",
    "System User", DEFAULT_KV_USERID, askKVUserSetup, askKVUserNext, nullptr, 0);

DialogInput askAdminUser(
    "The Web Server Administration Server is different from\n"
    "other web servers on the system. It is recommended that the\n"
    "Web Server Administration Server run with a different\n"
    "user id than those used by the other web servers on the machine.\n"
    "The Administration Server user is the only user able to write web\n"
    "server configuration files.\n\n"
    "Note: If the Web Server Administration Server is run\n"
    "as \"root\", the administration GUI can be used to start and stop\n"
    "the other web servers.\n",
    "Run Web Server Administration Server as", DEFAULT_SYSUSER, askAdminUserSetup, askAdminUserNext, nullptr, 0);

DialogInput askAdminLogin(
    "The Web Server Administration Server requires its own\n"
    "administrative user name and password for GUI access. When\n"
    "you access the Web Server Administration Server GUI, it will\n"
    "prompt you for the administrative user name and password.\n\n"
    "Please select a user name and password now.\n",
    "Web Server Admin Server User Name", DEFAULT_ADMINUSER, askAdminLoginSetup, askAdminLoginNext, nullptr, 0);

DialogInput askAdminPort(
    "The Web Server Administration Server also listens to a different port (with\n"
    "restricted access).  Pick a port number between 1024 and 65535 on which\n"
    "to run your Web Server Administration Server.  It must be different than\n"
    "your web server port.\n",
    "Web Server Admin Server Port", "8888", askAdminPortSetup, askAdminPortNext, nullptr, 0);

DialogInput askHTTPVirtualServerPort(
    "Pick a port number between 1024 and 65535 on which to run your Web Server.\n"
    "You should NOT use a port number on which you plan to run other servers.\n",
    "Web Server Port", "80", askHTTPVirtualServerPortSetup, askHTTPVirtualServerPortNext, nullptr, 0);

// A null pointer stands where other screens pass a default text, so this screen has no built-in
// content root to offer.
DialogInput askDocRoot("Enter content root for the Web Server.\n", "Web Server Content Root", nullptr,
                       askDocRootSetup, askDocRootNext, nullptr, 0);

DialogInput askStartOnBoot("Would you like Web Server to be started automatically when the system boots?\n",
                           "Web Server Start On Boot", "yes", askStartOnBootSetup, askStartOnBootNext, nullptr, 0);

DialogInput askJDKDir(
    "Please enter the absolute path to your JDK directory.\n"
    "(A JDK is necessary for the Orvane WebServer to operate\n"
    "and earlier in this installation process, you chose not to\n"
    "install the bundled JDK.)\n",
    "JDK Directory", nullptr, askJDKDirSetup, askJDKDirNext, nullptr, 0);

DialogInput askJDKLibpath(
    "On most systems, the JDK libraries can be found in the /jre/lib\n"
    "subdirectory of the JDK directory.  Unless your system has special\n"
    "requirments, hit enter and leave this entry blank.",
    "JDK LIBPATH", nullptr, askJDKLibpathSetup, askJDKLibpathNext, nullptr, 0);

// Gives three screens for an Express installation, six otherwise and seven for root. The root flag
// has no effect in an Express installation, since it is only tested inside the other branch.
std::vector<DialogInput*> initWebServerScreens(bool express, bool root) {
    std::vector<DialogInput*> screens = {&askKVUser, &askAdminUser, &askAdminLogin};
    if (!express) {
        // Keep the administration port ahead of the web server port: the second check relies on
        // the adminPort value that the first screen sets.
        screens.insert(screens.end(), {&askAdminPort, &askHTTPVirtualServerPort, &askDocRoot});
        if (root) {
            screens.push_back(&askStartOnBoot);
        }
    }
    return screens;
}

// The caller gets pointers to global objects and must not delete them. The directory comes first,
// as the library path question refers to it.
std::vector<DialogInput*> initJdkScreens() {
    return {&askJDKDir, &askJDKLibpath};
}
