#include "web-preinstall/install_ownership.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "foundation/file_handles.h"
#include "foundation/reached_directory.h"
#include "foundation/user_queries.h"
#include "web-preinstall/install_messages.h"
#include "web-preinstall/install_owner_walk.h"

namespace {

constexpr char OWNER_PROBE[] = "trychown";

/// The directory holding the last component of the path, reached from "/" (or
/// the working directory for a relative path) one component at a time without
/// going through a link, and entering no directory that another user could have
/// moved where it stands (EPERM); name is set to the last component ("." for "/").
UniqueFd openParentNoLinks(const std::string& path, std::string& name) {
    if (path.empty()) {
        errno = ENOENT;
        return UniqueFd();
    }
    std::vector<std::string> components;
    for (size_t start = 0; start < path.size();) {
        size_t end = std::min(path.find('/', start), path.size());
        if (end > start) {
            components.push_back(path.substr(start, end - start));
        }
        start = end + 1;
    }
    name = components.empty() ? "." : components.back();
    UniqueFd directory(open(path[0] == '/' ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    for (size_t i = 0; i + 1 < components.size() && directory.valid(); ++i) {
        UniqueFd next(openat(directory.get(), components[i].c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        // Going up leads where the walk came from, or above where it began.
        if (next.valid() && components[i] != ".." && unsafeTransitionAt(directory.get(), next.get())) {
            next.reset();
            errno = EPERM;
        }
        directory = std::move(next);
    }
    return directory;
}

/// Gives the entry at the path (with descend, the tree below it); -1 with the
/// first failure noted.
int chownPath(const char* path, uid_t uid, gid_t gid, bool descend, TreeFailure& failure) {
    // The top is named in messages without trailing slashes.
    std::string top(path);
    while (top.size() > 1 && top.back() == '/') {
        top.pop_back();
    }
    std::string name;
    UniqueFd parent = openParentNoLinks(top, name);
    if (!parent.valid()) {
        noteFailure(failure, top);
        return -1;
    }
    chownEntryAt(parent.get(), name.c_str(), top, uid, gid, descend, failure);
    return failure.error == 0 ? 0 : -1;
}

/// The tree below an absolute path; -1 with the first failure noted.
int chownTree(const char* path, uid_t uid, gid_t gid, TreeFailure& failure) {
    if (path[0] != '/') {
        errno = EINVAL;
        noteFailure(failure, path);
        return -1;
    }
    return chownPath(path, uid, gid, true, failure);
}

/// The user's numbers; NULL, or the message for an unknown user.
char* findOwner(const char* user, uid_t& uid, gid_t& gid) {
    if (userIdsByName(user, uid, gid)) {
        return nullptr;
    }
    return formatError("Could not get system info about user %s", user ? user : "(null)");
}

/// Only root changes owners: for anyone else nothing happens and nothing is reported.
/// change(uid, gid) gives NULL or the message of its failure.
template <typename Change>
char* changeOwnerTo(const char* user, Change change) {
    if (geteuid() != 0) {
        return nullptr;
    }
    uid_t uid;
    gid_t gid;
    if (char* message = findOwner(user, uid, gid)) {
        return message;
    }
    return change(uid, gid);
}

}  // namespace

char* httpconf_checkuser(const char* user) {
    uid_t uid;
    gid_t gid;
    if (!userIdsByName(user, uid, gid)) {
        return formatError("The server can't find user %s, please create it.", user ? user : "(null)");
    }
    if (geteuid() != 0 || canGiveFileTo(OWNER_PROBE, uid, gid)) {
        return nullptr;
    }
    return const_cast<char*>("The system will not allow you to use that user. Please select or create another.");
}

char* chownDir(const char* user, const char* directory) {
    return changeOwnerTo(user, [directory](uid_t uid, gid_t gid) -> char* {
        TreeFailure failure;
        if (!directory || chownTree(directory, uid, gid, failure) != 0) {
            return formatError("Could not change ownership of %s (%s)...",
                               directory ? failure.path.c_str() : "(null)",
                               errorText(directory ? failure.error : EINVAL));
        }
        return nullptr;
    });
}

char* chownFile(const char* user, const char* file) {
    return changeOwnerTo(user, [file](uid_t uid, gid_t gid) -> char* {
        TreeFailure failure;
        if (!file || chownPath(file, uid, gid, false, failure) != 0) {
            return formatError("Could not change ownership of %s (%s)...", file ? file : "(null)",
                               errorText(file ? failure.error : EINVAL));
        }
        return nullptr;
    });
}
