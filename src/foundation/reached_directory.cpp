/*
 * Walks a path one directory at a time by descriptor, so that the directory handed back is the one
 * that was checked. reachDirectory keeps a stack of names still to take, filled by pushComponents,
 * and a stack of directories already open; each step opens one name below the top directory and
 * either enters it, after unsafeTransitionAt agrees, or replaces it by the link target that
 * trustedLinkTarget lets through. reachName splits off the last name and walks the rest, and
 * reachFile repeats that while the last name is itself an accepted link. Failures are told through
 * errno, so it is read before another call can change it.
 */
#include "foundation/reached_directory.h"

#include <cerrno>
#include <climits>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

// O_PATH asks for search permission on the way but no read permission on the directory itself.
// With O_NOFOLLOW a symbolic link fails to open instead of being entered, which is how
// reachDirectory notices one.
constexpr int DIRECTORY_FLAGS = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
/// Links followed in one walk at most, as the kernel allows.
constexpr int MOST_LINKS = 40;

/// Whether the open file has an access ACL beyond its mode bits; true when that cannot be told.
bool hasAccessAcl(int fd) {
    // An O_PATH descriptor takes no fgetxattr; its /proc name does.
    std::string name = "/proc/self/fd/" + std::to_string(fd);
    // A size of 0 only asks for the attribute's length, so no buffer is needed. ENODATA (no ACL)
    // and ENOTSUP (a file system without ACLs) are the two errors that mean no; another error,
    // such as /proc not being mounted, counts as an ACL.
    return getxattr(name.c_str(), "system.posix_acl_access", nullptr, 0) >= 0 || (errno != ENODATA && errno != ENOTSUP);
}

/// Whether the ACL of the open directory matters to othersMayRenameEntries: only in root's group.
bool holderAclCounts(int fd, const struct stat& status) {
    // The mode tests come first, so the attribute is looked up only where its answer can change
    // the result.
    return status.st_gid == 0 && (status.st_mode & S_IWGRP) && hasAccessAcl(fd);
}

/// The target of the link name in the directory when root or the running user
/// put it there; false with errno set (ELOOP for another user's link).
bool trustedLinkTarget(int directory, const std::string& name, std::string& target) {
    struct stat link;
    struct stat holder;
    if (fstatat(directory, name.c_str(), &link, AT_SYMLINK_NOFOLLOW) != 0 || fstat(directory, &holder) != 0) {
        return false;
    }
    // An existing name that is no link gives ENOTDIR, which reachDirectory passes on as its own
    // error. reachFile takes the same false to mean that the name is final.
    if (!S_ISLNK(link.st_mode)) {
        errno = ENOTDIR;
        return false;
    }
    // Where others may rename entries, another of root's links may have been moved to this name.
    if (!ownedByRootOrUs(link.st_uid) || !ownedByRootOrUs(holder.st_uid) ||
        othersMayRenameEntries(holder, holderAclCounts(directory, holder))) {
        errno = ELOOP;
        return false;
    }
    // readlinkat adds no NUL and cuts a long target without an error. A result that fills the
    // whole buffer may have been cut, so it is refused; an empty one is refused too, which lets
    // the callers look at target[0].
    char text[PATH_MAX];
    ssize_t length = readlinkat(directory, name.c_str(), text, sizeof text);
    if (length <= 0 || static_cast<size_t>(length) >= sizeof text) {
        errno = length < 0 ? errno : ENAMETOOLONG;
        return false;
    }
    target.assign(text, static_cast<size_t>(length));
    return true;
}

}  // namespace

// The effective user counts, so a set-user-ID program is judged by the user whose rights it uses.
bool ownedByRootOrUs(uid_t owner) {
    return owner == 0 || owner == geteuid();
}

// In a sticky directory an entry can be renamed only by its owner, the directory's owner or root,
// so mode 1777 gives false. Mode 0775 gives true for group 100, but false for group 0 without an
// ACL.
bool othersMayRenameEntries(const struct stat& holder, bool holderHasAcl) {
    if (holder.st_mode & S_ISVTX) {
        return false;
    }
    bool groupMayWrite = (holder.st_mode & S_IWGRP) && (holder.st_gid != 0 || holderHasAcl);
    return groupMayWrite || (holder.st_mode & S_IWOTH);
}

// A failed fstat ends the expression at once with true, so status is never read unfilled.
bool othersMayRenameEntriesAt(int holder) {
    struct stat status;
    return fstat(holder, &status) != 0 || othersMayRenameEntries(status, holderAclCounts(holder, status));
}

// For a holder owned by another user 1000, entering a directory of root's is unsafe and entering
// one of 1000's own is not. For root's holder with mode 0777 it is the reverse: root's directory
// may have been moved there, while one of user 1000's is let through as that user's own. Root's
// holder with mode 1777 lets both through.
bool unsafeTransition(const struct stat& holder, const struct stat& entered, bool holderHasAcl) {
    if (!ownedByRootOrUs(holder.st_uid)) {
        return entered.st_uid != holder.st_uid;
    }
    return othersMayRenameEntries(holder, holderHasAcl) && ownedByRootOrUs(entered.st_uid);
}

bool unsafeTransitionAt(int holder, int entered) {
    struct stat holderStatus;
    struct stat enteredStatus;
    if (fstat(holder, &holderStatus) != 0 || fstat(entered, &enteredStatus) != 0) {
        return true;
    }
    return unsafeTransition(holderStatus, enteredStatus, holderAclCounts(holder, holderStatus));
}

// Works from the end of the path, so the first component is pushed last and popped first. Empty
// pieces are dropped: "/usr//lib/" pushes "lib" and then "usr". Nothing already pending is
// touched, which lets a link's target be put in front of the rest of the path.
void pushComponents(const std::string& path, std::vector<std::string>& pending) {
    for (size_t end = path.size(); end > 0;) {
        size_t slash = path.rfind('/', end - 1);
        size_t start = slash == std::string::npos ? 0 : slash + 1;
        if (end > start) {
            pending.push_back(path.substr(start, end - start));
        }
        end = slash == std::string::npos ? 0 : slash;
    }
}

UniqueFd reachDirectory(const std::string& path) {
    std::string written = path;
    if (written.empty()) {
        errno = ENOENT;
        return UniqueFd();
    }
    // The working directory is put in front as text and walked from "/" as well, so the
    // directories above it pass the same checks as the named ones.
    if (written[0] != '/') {
        char current[PATH_MAX];
        if (!getcwd(current, sizeof current)) {
            return UniqueFd();
        }
        written = std::string(current) + "/" + written;
    }
    std::vector<std::string> pending;
    pushComponents(written, pending);
    // reached holds the open directory of each level, with "/" at index 0, and its last element is
    // where the walk stands.
    std::vector<UniqueFd> reached;
    reached.emplace_back(open("/", DIRECTORY_FLAGS));
    if (!reached.back()) {
        return UniqueFd();
    }
    int links = 0;
    while (!pending.empty()) {
        std::string name = std::move(pending.back());
        pending.pop_back();
        if (name == ".") {
            continue;
        }
        // Going up closes the current level and returns to the directory it was entered from,
        // without asking the system for "..". After a link to /x/y this leads to /x, not to the
        // directory holding the link. At "/" it stays there.
        if (name == "..") {
            if (reached.size() > 1) {
                reached.pop_back();
            }
            continue;
        }
        UniqueFd next(openat(reached.back().get(), name.c_str(), DIRECTORY_FLAGS));
        if (next) {
            // Checked on the two open descriptors, so a rename made after the open cannot change
            // what is compared.
            if (unsafeTransitionAt(reached.back().get(), next.get())) {
                errno = EPERM;
                return UniqueFd();
            }
            reached.push_back(std::move(next));
            continue;
        }
        std::string target;
        // Only ENOTDIR and ELOOP can mean that the name is a link. Other errors, such as ENOENT or
        // EACCES, go to the caller unchanged.
        if ((errno != ENOTDIR && errno != ELOOP) || !trustedLinkTarget(reached.back().get(), name, target)) {
            return UniqueFd();
        }
        // The count covers the whole walk, so a link that leads back to itself ends with ELOOP at
        // the 41st link.
        if (++links > MOST_LINKS) {
            errno = ELOOP;
            return UniqueFd();
        }
        // An absolute target starts again from "/", whose descriptor is kept. A relative one goes
        // on from the directory holding the link, which is still the last in reached.
        if (target[0] == '/') {
            reached.erase(reached.begin() + 1, reached.end());
        }
        pushComponents(target, pending);
    }
    return std::move(reached.back());
}

bool reachName(const std::string& path, ReachedName& reached) {
    size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty() || name == "." || name == "..") {
        errno = EINVAL;
        return false;
    }
    // "conf" gives ".", "/conf" gives "/" and "etc/conf" gives "etc".
    std::string directory = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    reached.directory = reachDirectory(directory);
    reached.name = name;
    return reached.directory.valid();
}

// Each accepted link rewrites current and the walk starts anew from the resulting path, so the
// target's directories are checked too. The loop ends with true at the first last name that gives
// no target: a plain file, a missing name or a link that is not accepted. The caller's open then
// tells these apart.
bool reachFile(const std::string& path, ReachedName& reached) {
    std::string current = path;
    for (int links = 0; reachName(current, reached); ++links) {
        std::string target;
        if (!trustedLinkTarget(reached.directory.get(), reached.name, target)) {
            return true;
        }
        if (links == MOST_LINKS) {
            errno = ELOOP;
            return false;
        }
        // A relative target replaces only the last name: "etc/a/conf" with target "../b" becomes
        // "etc/a/../b".
        current = target[0] == '/' ? target : current.substr(0, current.size() - reached.name.size()) + target;
    }
    return false;
}
