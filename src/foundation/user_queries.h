// The system users and groups a server may run as, and who this process is.
#pragma once

#include "foundation/vr_string.h"

/// Results of checkRunAsUser.
enum RunAsUserResult {
    RUNAS_USER_OK = 0,
    RUNAS_USER_UNKNOWN = -1,
    RUNAS_USER_NOT_ALLOWED = -2,
};

/// Results of checkRunAsUserGroup.
enum RunAsGroupResult {
    RUNAS_GROUP_OK = 0,
    RUNAS_GROUP_USER_UNKNOWN = -1,
    RUNAS_GROUP_UNKNOWN = -2,
    RUNAS_GROUP_NOT_MEMBER = -3,
    RUNAS_GROUP_NOT_ALLOWED = -4,
};

/// Whether this process may run a server as the user (a name, or a user ID
/// when the text is all digits). An ordinary user may only run as itself; the
/// superuser must be able to give a file to the user.
int checkRunAsUser(const char* user);
/// The same for the user and the group (name or all-digit ID); the user must
/// have the group as its primary group or be listed among its members (by
/// name, or by user ID when the member is all digits).
int checkRunAsUserGroup(const char* user, const char* group);
/// 1 when the real user is the superuser.
int isRoot();
/// Name of the effective user; empty when it has none.
VRString currentUserName();
/// Name of the real group; empty when it has none.
VRString currentGroupName();
