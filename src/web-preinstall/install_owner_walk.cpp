#include "web-preinstall/install_owner_walk.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "foundation/file_handles.h"
#include "foundation/reached_directory.h"

namespace {

constexpr size_t LONGEST_ENTRY_NAME = 128;

/// A directory the walk is below or in: a handle only while the walk is in
/// it, so a deep tree holds one; its identity, to check the way back up; and
/// the names in it still to handle.
struct WalkLevel {
    UniqueFd handle;
    dev_t device;
    ino_t inode;
    std::vector<std::string> names;
    size_t next = 0;
    size_t pathLength;
};

/// Opens name below parent without following a link, so that what is checked
/// and changed is the entry itself and nothing swapped in meanwhile.
UniqueFd openEntry(int parent, const char* name, struct stat& status) {
    UniqueFd entry(openat(parent, name, O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (entry.valid() && fstat(entry.get(), &status) != 0) {
        entry.reset();
    }
    return entry;
}

void changeOwner(const UniqueFd& entry, const std::string& path, uid_t uid, gid_t gid, TreeFailure& failure) {
    if (fchownat(entry.get(), "", uid, gid, AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW) != 0) {
        noteFailure(failure, path);
    }
}

/// Anything but a directory with more than one link is left alone: another
/// of its names may lie outside the tree.
void changeUnlessNamedElsewhere(const UniqueFd& entry, const struct stat& status, const std::string& path, uid_t uid,
                                gid_t gid, TreeFailure& failure) {
    if (!S_ISDIR(status.st_mode) && status.st_nlink > 1) {
        errno = EMLINK;
        noteFailure(failure, path);
    } else {
        changeOwner(entry, path, uid, gid, failure);
    }
}

/// The names in the directory, but "." and ".." and names longer than LONGEST_ENTRY_NAME.
std::vector<std::string> namesIn(const UniqueFd& directory, const std::string& path, TreeFailure& failure) {
    std::vector<std::string> names;
    int reading = openat(directory.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    UniqueDir stream(reading < 0 ? nullptr : fdopendir(reading));
    if (!stream.get()) {
        if (reading >= 0) {
            close(reading);
        }
        noteFailure(failure, path);
        return names;
    }
    while (const struct dirent* entry = readdir(stream.get())) {
        const char* name = entry->d_name;
        if (strcmp(name, ".") != 0 && strcmp(name, "..") != 0 && strlen(name) <= LONGEST_ENTRY_NAME) {
            names.emplace_back(name);
        }
    }
    return names;
}

WalkLevel enterDirectory(UniqueFd directory, const struct stat& status, const std::string& path,
                         TreeFailure& failure) {
    WalkLevel level{std::move(directory), status.st_dev, status.st_ino, {}, 0, path.size()};
    level.names = namesIn(level.handle, path, failure);
    return level;
}

/// The parent of the directory, when it is still the directory the walk came down from.
UniqueFd openParent(const UniqueFd& directory, const WalkLevel& parent) {
    UniqueFd up(openat(directory.get(), "..", O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat status;
    if (up.valid() && (fstat(up.get(), &status) != 0 || status.st_dev != parent.device ||
                       status.st_ino != parent.inode)) {
        up.reset();
        errno = ENOENT;
    }
    return up;
}

/// Gives everything below the open directory, depth first, each directory
/// after its contents and the top last. A directory moved away while the
/// walk was below it ends the walk, since the way back up is then unknown.
void chownTreeFrom(UniqueFd top, const struct stat& status, std::string path, uid_t uid, gid_t gid,
                   TreeFailure& failure) {
    std::vector<WalkLevel> levels;
    levels.push_back(enterDirectory(std::move(top), status, path, failure));
    while (!levels.empty()) {
        WalkLevel& current = levels.back();
        path.resize(current.pathLength);
        if (current.next < current.names.size()) {
            const std::string& name = current.names[current.next++];
            path += "/" + name;
            struct stat entryStatus;
            UniqueFd entry = openEntry(current.handle.get(), name.c_str(), entryStatus);
            if (!entry.valid()) {
                noteFailure(failure, path);
            } else if (S_ISDIR(entryStatus.st_mode)) {
                current.handle.reset();
                levels.push_back(enterDirectory(std::move(entry), entryStatus, path, failure));
            } else {
                changeUnlessNamedElsewhere(entry, entryStatus, path, uid, gid, failure);
            }
            continue;
        }
        changeOwner(current.handle, path, uid, gid, failure);
        if (levels.size() == 1) {
            return;
        }
        UniqueFd up = openParent(current.handle, levels[levels.size() - 2]);
        levels.pop_back();
        if (!up.valid()) {
            noteFailure(failure, path.substr(0, levels.back().pathLength));
            return;
        }
        levels.back().handle = std::move(up);
    }
}

}  // namespace

void noteFailure(TreeFailure& failure, const std::string& path) {
    if (failure.error == 0) {
        failure.path = path;
        failure.error = errno;
    }
}

void chownEntryAt(int parent, const char* name, const std::string& path, uid_t uid, gid_t gid, bool descend,
                  TreeFailure& failure) {
    struct stat status;
    UniqueFd entry = openEntry(parent, name, status);
    if (!entry.valid()) {
        noteFailure(failure, path);
    } else if (S_ISDIR(status.st_mode) && unsafeTransitionAt(parent, entry.get())) {
        errno = EPERM;
        noteFailure(failure, path);
    } else if (S_ISDIR(status.st_mode) && descend) {
        chownTreeFrom(std::move(entry), status, path, uid, gid, failure);
    } else {
        changeUnlessNamedElsewhere(entry, status, path, uid, gid, failure);
    }
}
