/*
 * Builds the WebServer section in layers, where a value already present wins over a later layer,
 * except for the user and group of a non-root run. The globals start as built-in defaults;
 * takePreviousDefaults overwrites them, so it must run before fillWebServerSection copies them
 * into the section. copyPreviousKeys comes last and adds what is still absent. Apart from that,
 * markSelectedComponents must run before componentSelected, which otherwise answers from the
 * initial zeros.
 */
#include "web-preinstall/preinstall_defaults.h"

#include <strings.h>
#include <unistd.h>

#include "foundation/user_queries.h"

VRString sKVUser("nobody");
VRString sKVGroup("nobody");
VRString sAdminServerPort("8888");
VRString sHTTPDaemonPort("80");
VRString sHTTPDContentRoot("docs");
VRString sStartOnBoot("yes");
VRString sJdkDir;
VRString sJdkLibpath;

WebServerComponent webServerComponents[WEB_SERVER_COMPONENT_COUNT] = {
    {"webcore", 0}, {"jre", 0}, {"jdk", 0}, {"snmp", 0}, {"search", 0},
};

namespace {

void setWhenAbsent(InstallInfo& section, const char* key, const char* value) {
    // Only a null result counts as absent, so a key that is present with an empty value is kept.
    if (!section.getValue(key)) {
        section.setValue(key, value ? value : "");
    }
}

void replaceDefault(VRString& value, const InstallInfo& previous, const char* key) {
    // A previous value that is present but empty also replaces the default; the JDK entries are
    // tested for that when they are used.
    if (const char* text = previous.getValue(key)) {
        value = text;
    }
}

bool isEmptyText(const VRString& text) {
    return !text.data() || !*text.data();
}

/// The content root below the server root; an absolute one (as a previous
/// installation records it) stays as it is.
VRString contentRoot(const char* serverRoot) {
    // Below the server root /opt/web, "docs" becomes "/opt/web/docs", while "/srv/docs" is
    // returned unchanged.
    const char* root = sHTTPDContentRoot.data() ? sHTTPDContentRoot.data() : "";
    if (root[0] == '/') {
        return VRString(root);
    }
    return VRString(serverRoot) + "/" + root;
}

}  // namespace

void markSelectedComponents(InstallInfo& installCache) {
    for (WebServerComponent& component : webServerComponents) {
        component.selected = installCache.listContains("SelectedComponents", component.nickname) ? 1 : 0;
    }
}

int componentSelected(const char* nickname) {
    for (const WebServerComponent& component : webServerComponents) {
        // Case is ignored, so "JDK" finds the entry "jdk".
        if (strcasecmp(component.nickname, nickname) == 0) {
            return component.selected;
        }
    }
    return 0;
}

void takePreviousDefaults(const InstallInfo& previous) {
    replaceDefault(sKVUser, previous, "KelvoraUserID");
    replaceDefault(sKVGroup, previous, "KelvoraGroup");
    replaceDefault(sAdminServerPort, previous, "AdminPort");
    replaceDefault(sHTTPDaemonPort, previous, "HttpPort");
    replaceDefault(sHTTPDContentRoot, previous, "HttpDocRoot");
    replaceDefault(sStartOnBoot, previous, "StartOnBoot");
    replaceDefault(sJdkDir, previous, "JDK_DIR");
    replaceDefault(sJdkLibpath, previous, "JDK_LIBPATH");
}

void fillWebServerSection(InstallInfo& section, const char* serverRoot) {
    if (isRoot()) {
        setWhenAbsent(section, "KelvoraUserID", sKVUser.data());
        setWhenAbsent(section, "KelvoraGroup", sKVGroup.data());
    } else {
        // An ordinary user can only run the server as itself.
        section.setValue("KelvoraUserID", currentUserName().data() ? currentUserName().data() : "");
        section.setValue("KelvoraGroup", currentGroupName().data() ? currentGroupName().data() : "");
    }
    setWhenAbsent(section, "AdminPort", sAdminServerPort.data());
    setWhenAbsent(section, "HttpPort", sHTTPDaemonPort.data());
    setWhenAbsent(section, "HttpDocRoot", contentRoot(serverRoot).data());
    bool bootAsked = geteuid() == 0;
    // Without an effective root user the default is "no". For root, a default of "no" in any case
    // gives "no", and any other text, or none, gives "yes".
    bool noBoot = !bootAsked || (sStartOnBoot.data() && strcasecmp(sStartOnBoot.data(), "no") == 0);
    setWhenAbsent(section, "StartOnBoot", noBoot ? "no" : "yes");
    // An empty JDK directory falls back to the one below the server root. The temporary path lives
    // until the end of this statement, so its data stays valid during the call.
    setWhenAbsent(section, "JDK_DIR", isEmptyText(sJdkDir) ? (VRString(serverRoot) + "/bin/https/jdk").data()
                                                           : sJdkDir.data());
    setWhenAbsent(section, "JDK_LIBPATH", isEmptyText(sJdkLibpath) ? "" : sJdkLibpath.data());
}

void copyPreviousKeys(InstallInfo& section, const InstallInfo& previous) {
    // After fillWebServerSection five of these keys are already set, so the loop then adds just
    // AdminSysUser, AdminName and AdminPassword. Called before it, the loop would also settle the
    // user, group, ports and boot answer.
    for (const char* key : {"KelvoraUserID", "KelvoraGroup", "AdminPort", "HttpPort", "AdminSysUser", "AdminName",
                            "AdminPassword", "StartOnBoot"}) {
        if (const char* value = previous.getValue(key)) {
            setWhenAbsent(section, key, value);
        }
    }
}
