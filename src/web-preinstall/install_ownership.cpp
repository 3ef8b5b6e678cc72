#include "web-preinstall/install_ownership.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/file_handles.h"
#include "foundation/user_queries.h"
#include "web-preinstall/install_messages.h"

namespace {

constexpr size_t LONGEST_ENTRY_NAME = 128;
constexpr char OWNER_PROBE[] = "trychown";

/// The first change that failed in a walk.
struct TreeFailure {
    std::string path;
    int error = 0;
};

void noteFailure(TreeFailure& failure, const std::string& path) {
    if (failure.error == 0) {
        failure.path = path;
        failure.error = errno;
    }
}

void chownAt(int parent, const char* name, const std::string& path, uid_t uid, gid_t gid, TreeFailure& failure);

/// Gives every entry of the open directory, depth first; entries with longer
/// names than LONGEST_ENTRY_NAME are left alone.
void chownEntries(int directory, const std::string& path, uid_t uid, gid_t gid, TreeFailure& failure) {
    UniqueDir stream(fdopendir(directory));
    if (!stream.get()) {
        close(directory);
        noteFailure(failure, path);
        return;
    }
    while (const struct dirent* entry = readdir(stream.get())) {
        const char* name = entry->d_name;
        if (strcmp(name, ".") == 0 || strcmp(name, "..") == 0 || strlen(name) > LONGEST_ENTRY_NAME) {
            continue;
        }
        chownAt(dirfd(stream.get()), name, path + "/" + name, uid, gid, failure);
    }
}

/// Gives name below parent, and everything below it when it is a directory.
/// Directories are opened with O_NOFOLLOW, so a link swapped in cannot lead
/// the walk out of the tree.
void chownAt(int parent, const char* name, const std::string& path, uid_t uid, gid_t gid, TreeFailure& failure) {
    struct stat status;
    if (fstatat(parent, name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
        noteFailure(failure, path);
        return;
    }
    if (S_ISDIR(status.st_mode)) {
        int directory = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (directory < 0) {
            noteFailure(failure, path);
        } else {
            chownEntries(directory, path, uid, gid, failure);
        }
    }
    if (fchownat(parent, name, uid, gid, AT_SYMLINK_NOFOLLOW) != 0) {
        noteFailure(failure, path);
    }
}

/// The tree below an absolute path; -1 with the first failure noted.
int chownTree(const char* path, uid_t uid, gid_t gid, TreeFailure& failure) {
    if (path[0] != '/') {
        errno = EINVAL;
        noteFailure(failure, path);
        return -1;
    }
    // "link/" would make the system follow the link, so the top is named without trailing slashes.
    std::string top(path);
    while (top.size() > 1 && top.back() == '/') {
        top.pop_back();
    }
    chownAt(AT_FDCWD, top.c_str(), top, uid, gid, failure);
    return failure.error == 0 ? 0 : -1;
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
        if (!file || fchownat(AT_FDCWD, file, uid, gid, AT_SYMLINK_NOFOLLOW) != 0) {
            return formatError("Could not change ownership of %s (%s)...", file ? file : "(null)",
                               errorText(file ? errno : EINVAL));
        }
        return nullptr;
    });
}
