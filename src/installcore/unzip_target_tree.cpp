/*
 * Walks from an opened target directory down to a member's directory, holding each step by
 * descriptor instead of by path. open must succeed first; enter then starts from the root or from
 * the directory kept from the last walk, making missing directories if allowed. Each component is
 * opened without following links and checked against its parent before the walk goes on. A failure
 * records the path up to the offending component and an errno value.
 */
#include "installcore/unzip_target_tree.h"

#include "foundation/owned_directory.h"
#include "foundation/reached_directory.h"
#include "installcore/unzip_member_name.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

constexpr int kDirectoryFlags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

/// Makes the missing directory name in the directory at (mode 0777 less the file-creation
/// mask). In another user's directory it is made that user's, in the group of the directory
/// at, so that a tree given to that user stays theirs all the way down. 0, or errno.
int makeMissingDirectory(int at, const char* name) {
    struct stat holder;
    if (fstat(at, &holder) != 0) {
        return errno;
    }
    if (!ownedByRootOrUs(holder.st_uid)) {
        return makeDirectoryAs(at, name, 0777, holder.st_uid, holder.st_gid);
    }
    return mkdirat(at, name, 0777) == 0 ? 0 : errno;
}

// Results are ignored because parents that already exist fail too; the open that follows shows
// whether the target is there. For "/a/b" the search from position 1 skips the root and makes
// "/a", then "/a/b".
void makeDirectories(const std::string& path) {
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        mkdir(path.substr(0, slash).c_str(), 0777);
    }
    mkdir(path.c_str(), 0777);
}

}  // namespace

int TargetTree::open(const std::string& path) {
    if (making_ == Making::directories) {
        makeDirectories(path);
    }
    root_.reset(::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    // The kept directory belonged to the previous root.
    forget();
    return root_ ? 0 : errno;
}

TargetTree::Status TargetTree::enter(const std::vector<std::string>& components, size_t count) {
    size_t start = 0;
    // The kept directory helps only when its path is a prefix of the wanted one: after "a/b",
    // entering "a/b/c" opens just "c", while entering "a" starts again at the root. The size test
    // comes first to keep the comparison in bounds; components must hold at least count entries.
    if (currentPath_.size() <= count &&
        std::equal(currentPath_.begin(), currentPath_.end(), components.begin())) {
        start = currentPath_.size();
    } else {
        forget();
    }
    UniqueFd walked;
    int at = directoryFd();
    for (size_t i = start; i < count; ++i) {
        const char* name = components[i].c_str();
        int fd = openat(at, name, kDirectoryFlags);
        if (fd < 0 && errno == ENOENT && making_ == Making::directories) {
            // EEXIST is no failure here: someone else may have made the directory since the first
            // open.
            if (int error = makeMissingDirectory(at, name); error != 0 && error != EEXIST) {
                return fail(Status::failed, components, i + 1, error);
            }
            // Whatever stands at the name by now is judged below as any other.
            fd = openat(at, name, kDirectoryFlags);
        }
        if (fd < 0) {
            // Saved before fstatat can overwrite it. The second look, which does not follow links,
            // tells a link from another non-directory.
            int error = errno;
            struct stat st;
            if (fstatat(at, name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
                return fail(S_ISLNK(st.st_mode) ? Status::throughLink : Status::notDirectory, components, i + 1, error);
            }
            return fail(Status::failed, components, i + 1, error);
        }
        UniqueFd entered(fd);
        if (unsafeTransitionAt(at, fd)) {
            return fail(Status::movable, components, i + 1, EPERM);
        }
        // Replaced only after the check, because this closes the previous directory, which at
        // still referred to.
        walked = std::move(entered);
        at = fd;
    }
    // When nothing new was opened, walked is empty, and moving it in would lose the kept
    // directory. A failed walk never gets here, so current_ and currentPath_ still match each
    // other.
    if (count > start) {
        current_ = std::move(walked);
        currentPath_.assign(components.begin(), components.begin() + static_cast<long>(count));
    }
    return Status::ok;
}

void TargetTree::forget() {
    current_.reset();
    currentPath_.clear();
}

TargetTree::Status TargetTree::fail(Status status, const std::vector<std::string>& components, size_t count,
                                    int error) {
    failedPath_ = joinComponents(components, count);
    error_ = error;
    return status;
}
