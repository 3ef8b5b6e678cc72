/*
 * Looks up accounts in the system's user and group databases and decides whether this process may
 * run a server as one of them. Lookups go through one template that owns the scratch buffer and
 * has each entry copied into a record, so results outlive that buffer. The run-as checks first
 * resolve their texts to records, then split on the effective user: an ordinary user must be the
 * account found, while the superuser must succeed in handing a probe file to the target IDs.
 */
#include "foundation/user_queries.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <grp.h>
#include <optional>
#include <pwd.h>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "foundation/file_handles.h"

namespace {

constexpr char USER_PROBE[] = "trychown";
constexpr char GROUP_PROBE[] = "trychown_grp";
// Bounds the growth in lookUp: from 4096 bytes it takes twelve doublings to get here (16 MiB), and
// an ERANGE at this size ends the lookup with no result.
constexpr size_t LARGEST_ENTRY_BUFFER = 1u << 24;

struct UserRecord {
    uid_t uid;
    gid_t gid;
    std::string name;
};

struct GroupRecord {
    gid_t gid;
    std::string name;
    std::vector<std::string> members;
};

UserRecord toUser(const struct passwd& entry) {
    return UserRecord{entry.pw_uid, entry.pw_gid, entry.pw_name};
}

GroupRecord toGroup(const struct group& entry) {
    GroupRecord record{entry.gr_gid, entry.gr_name, {}};
    // gr_mem is an array ended by a null pointer; a null array gives a group without members.
    for (char** member = entry.gr_mem; member && *member; ++member) {
        record.members.emplace_back(*member);
    }
    return record;
}

/// Runs a getpw*_r or getgr*_r lookup with a buffer that grows until the
/// entry fits, and converts the entry while its buffer lives.
template <typename Entry, typename Lookup, typename Convert>
auto lookUp(Lookup lookup, Convert convert) -> std::optional<decltype(convert(std::declval<Entry>()))> {
    std::vector<char> buffer(4096);
    for (;;) {
        Entry entry;
        Entry* found = nullptr;
        int error = lookup(&entry, buffer.data(), buffer.size(), &found);
        if (error == ERANGE && buffer.size() < LARGEST_ENTRY_BUFFER) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        // A lookup that finds nothing can report error 0 with a null result, so both tests are
        // needed. Callers cannot tell a failed lookup from an absent entry.
        if (error != 0 || !found) {
            return std::nullopt;
        }
        return convert(*found);
    }
}

std::optional<UserRecord> userById(uid_t uid) {
    return lookUp<struct passwd>(
        [uid](struct passwd* e, char* b, size_t n, struct passwd** r) { return getpwuid_r(uid, e, b, n, r); }, toUser);
}

std::optional<GroupRecord> groupById(gid_t gid) {
    return lookUp<struct group>(
        [gid](struct group* e, char* b, size_t n, struct group** r) { return getgrgid_r(gid, e, b, n, r); }, toGroup);
}

std::optional<UserRecord> userByName(const char* name) {
    if (!name) {
        return std::nullopt;
    }
    return lookUp<struct passwd>(
        [name](struct passwd* e, char* b, size_t n, struct passwd** r) { return getpwnam_r(name, e, b, n, r); },
        toUser);
}

std::optional<GroupRecord> groupByName(const char* name) {
    if (!name) {
        return std::nullopt;
    }
    return lookUp<struct group>(
        [name](struct group* e, char* b, size_t n, struct group** r) { return getgrnam_r(name, e, b, n, r); },
        toGroup);
}

/// The ID an all-digit text stands for; nothing for any other text ("_apt" is a name).
std::optional<id_t> idFromText(const char* text) {
    // An empty text would pass the digit loop below, and strtoul would turn it into 0, the
    // superuser's ID.
    if (!*text) {
        return std::nullopt;
    }
    for (const char* c = text; *c; ++c) {
        if (*c < '0' || *c > '9') {
            return std::nullopt;
        }
    }
    // strtoul does not clear errno, so a stale ERANGE would reject a good number. The cast check
    // catches values that fit unsigned long but not id_t: with a 32-bit id_t, 4294967296 would
    // otherwise become 0.
    errno = 0;
    unsigned long id = strtoul(text, nullptr, 10);
    if (errno == ERANGE || id != static_cast<id_t>(id)) {
        return std::nullopt;
    }
    return static_cast<id_t>(id);
}

std::optional<UserRecord> findUser(const char* text) {
    if (!text) {
        return std::nullopt;
    }
    // A text of digits is settled by ID alone: if no user has the ID 1001, a user named "1001" is
    // not tried.
    if (std::optional<id_t> id = idFromText(text)) {
        return userById(*id);
    }
    return userByName(text);
}

std::optional<GroupRecord> findGroup(const char* text) {
    if (!text) {
        return std::nullopt;
    }
    if (std::optional<id_t> id = idFromText(text)) {
        return groupById(*id);
    }
    return groupByName(text);
}

bool isMember(const GroupRecord& group, const UserRecord& user) {
    if (group.gid == user.gid) {
        return true;
    }
    // Group files may list a member by user ID as well as by name.
    for (const std::string& member : group.members) {
        std::optional<id_t> id = idFromText(member.c_str());
        // A digits-only member is matched by ID and not by name: "0042" matches user ID 42.
        if (id ? *id == user.uid : member == user.name) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool canGiveFileTo(const char* probeName, uid_t uid, gid_t gid) {
    // mkdtemp writes the final name over the X's, so this has to be a writable array, not a
    // pointer to a literal.
    char directory[] = "/tmp/trychown.XXXXXX";
    if (!mkdtemp(directory)) {
        return false;
    }
    std::string pid = std::to_string(getpid());
    std::string probe = std::string(directory) + "/" + probeName + "." + pid;
    UniqueFd file(open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    bool given = false;
    if (file.valid()) {
        given = write(file.get(), pid.data(), pid.size()) == static_cast<ssize_t>(pid.size()) &&
                fchown(file.get(), uid, gid) == 0;
        file.reset();
        // rmdir removes only empty directories, so the probe has to go first.
        unlink(probe.c_str());
    }
    rmdir(directory);
    return given;
}

bool userIdsByName(const char* name, uid_t& uid, gid_t& gid) {
    std::optional<UserRecord> user = userByName(name);
    if (!user) {
        return false;
    }
    uid = user->uid;
    gid = user->gid;
    return true;
}

bool groupNameKnown(const char* name) {
    return groupByName(name).has_value();
}

int checkRunAsUser(const char* user) {
    std::optional<UserRecord> found = findUser(user);
    if (!found) {
        return RUNAS_USER_UNKNOWN;
    }
    if (geteuid() != 0) {
        return geteuid() == found->uid ? RUNAS_USER_OK : RUNAS_USER_NOT_ALLOWED;
    }
    return canGiveFileTo(USER_PROBE, found->uid, found->gid) ? RUNAS_USER_OK : RUNAS_USER_NOT_ALLOWED;
}

int checkRunAsUserGroup(const char* user, const char* group) {
    std::optional<UserRecord> foundUser = findUser(user);
    if (!foundUser) {
        return RUNAS_GROUP_USER_UNKNOWN;
    }
    std::optional<GroupRecord> foundGroup = findGroup(group);
    if (!foundGroup) {
        return RUNAS_GROUP_UNKNOWN;
    }
    if (!isMember(*foundGroup, *foundUser)) {
        return RUNAS_GROUP_NOT_MEMBER;
    }
    if (geteuid() != 0) {
        return geteuid() == foundUser->uid ? RUNAS_GROUP_OK : RUNAS_GROUP_NOT_ALLOWED;
    }
    return canGiveFileTo(GROUP_PROBE, foundUser->uid, foundGroup->gid) ? RUNAS_GROUP_OK : RUNAS_GROUP_NOT_ALLOWED;
}

// Asks for the real user, while the run-as checks use the effective one: a set-user-ID root
// process started by an ordinary user gets 0 here.
int isRoot() {
    return getuid() == 0;
}

VRString currentUserName() {
    std::optional<UserRecord> user = userById(geteuid());
    return user ? VRString(user->name.c_str()) : VRString();
}

VRString currentGroupName() {
    std::optional<GroupRecord> group = groupById(getgid());
    return group ? VRString(group->name.c_str()) : VRString();
}
