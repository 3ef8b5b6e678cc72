// Checks of the system user and group the servers will run as.
#include "foundation/message_table.h"
#include "foundation/user_queries.h"
#include "installcore/message_fill.h"
#include "setup/installer_session.h"

// An empty result accepts the user. Any code other than the two listed counts as acceptance, so a
// new failure code needs its own case here.
VRString Installer::verifyServerUser(const char* user) {
    switch (checkRunAsUser(user)) {
    case RUNAS_USER_NOT_ALLOWED:
        return fillMessage(getMessage("message_verifykvuser2").data(), user);
    case RUNAS_USER_UNKNOWN:
        return fillMessage(getMessage("message_verifykvuser1").data(), user);
    default:
        return VRString();
    }
}

// Judges the group together with the user, so an unknown user is reported here too, even if
// verifyServerUser was not called. As there, a code that is not listed passes.
VRString Installer::verifyServerGroup(const char* user, const char* group) {
    switch (checkRunAsUserGroup(user, group)) {
    case RUNAS_GROUP_NOT_ALLOWED:
        return fillMessage(getMessage("message_verifykvgroup4").data(), {user, group});
    case RUNAS_GROUP_NOT_MEMBER:
        return fillMessage(getMessage("message_verifykvgroup3").data(), {user, group});
    case RUNAS_GROUP_UNKNOWN:
        return fillMessage(getMessage("message_verifykvgroup2").data(), group);
    case RUNAS_GROUP_USER_UNKNOWN:
        return fillMessage(getMessage("message_verifykvgroup1").data(), user);
    default:
        return VRString();
    }
}
