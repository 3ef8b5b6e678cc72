// The system users and groups a server may run as, and who this process is.
#pragma once

#include <sys/types.h>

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
/// The user's number and primary group for a user name (an all-digit text is
/// a name here too); false when the password database does not know it.
bool userIdsByName(const char* name, uid_t& uid, gid_t& gid);
/// Whether the group database knows the name.
bool groupNameKnown(const char* name);
/// Whether this process can give a file to uid:gid: a probe file named
/// probeName.<pid> in a fresh private directory is created, given and removed.
bool canGiveFileTo(const char* probeName, uid_t uid, gid_t gid);
/// 1 when the real user is the superuser.
int isRoot();
/// Name of the effective user; empty when it has none.
VRString currentUserName();
/// Name of the real group; empty when it has none.
VRString currentGroupName();
