/*
 * Wraps the system calls by which a process changes its own user, mounts and host names; a chain
 * stops at its first failure and does not undo earlier steps.
 */
#include "support/isolation.h"

#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include "support/child_process.h"

namespace testsupport {

bool becomeNobody() {
    // The user goes last: without root's rights the groups could no longer be changed.
    return setgroups(0, nullptr) == 0 && setresgid(NOGROUP_GID, NOGROUP_GID, NOGROUP_GID) == 0 &&
           setresuid(NOBODY_UID, NOBODY_UID, NOBODY_UID) == 0;
}

bool enterPrivateMountNamespace() {
    return unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

bool bindMount(const std::string& source, const std::string& target) {
    return mount(source.c_str(), target.c_str(), nullptr, MS_BIND, nullptr) == 0;
}

bool mountTmpfs(const std::string& target, const std::string& options) {
    return mount("tmpfs", target.c_str(), "tmpfs", 0, options.c_str()) == 0;
}

bool setHostAndDomainName(const std::string& host, const std::string& domain) {
    return unshare(CLONE_NEWUTS) == 0 && sethostname(host.data(), host.size()) == 0 &&
           setdomainname(domain.data(), domain.size()) == 0;
}

bool namespacesAvailable() {
    // The trial runs in a child so that this process keeps its namespaces; a refused fork gives -1
    // and thus false.
    return runInChild([] { return unshare(CLONE_NEWNS | CLONE_NEWUTS) == 0 ? 0 : 1; }).exitCode == 0;
}

}  // namespace testsupport
