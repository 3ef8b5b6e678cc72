// Changes that a test child process makes to itself: another user, private
// host names and mounts. Call them only in a child (runInChild).
#pragma once

#include <string>
#include <sys/types.h>

namespace testsupport {

/// The ids of the user nobody and the group nogroup.
inline constexpr uid_t NOBODY_UID = 65534;
inline constexpr gid_t NOGROUP_GID = 65534;

/// Drops to the user nobody and the group nogroup without supplementary groups.
bool becomeNobody();

/// A private mount namespace in which bind mounts stay invisible to the rest of the machine.
bool enterPrivateMountNamespace();
/// Mounts source over target; use after enterPrivateMountNamespace().
bool bindMount(const std::string& source, const std::string& target);
/// Mounts a small tmpfs on target ("size=16k", "nr_inodes=9"); use after enterPrivateMountNamespace().
bool mountTmpfs(const std::string& target, const std::string& options);

/// A private host-name namespace with the given host and domain names.
bool setHostAndDomainName(const std::string& host, const std::string& domain);

/// Whether this machine lets a child make private mount and host-name
/// namespaces (a sandbox may refuse); tests skip the cases that need them.
bool namespacesAvailable();

}  // namespace testsupport
