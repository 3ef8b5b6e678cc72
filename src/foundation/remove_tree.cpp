#include "foundation/remove_tree.h"

#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "foundation/file_handles.h"

namespace {

/// Removes name below the directory parent. Every directory is opened relative
/// to its parent with O_NOFOLLOW, so a link swapped in cannot lead the walk out.
int removeAt(int parent, const char* name) {
    int fd = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return unlinkat(parent, name, 0) == 0 ? 0 : -1;
    }
    UniqueDir stream(fdopendir(fd));
    if (!stream.get()) {
        close(fd);
        return -1;
    }
    while (const struct dirent* entry = readdir(stream.get())) {
        if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0) {
            removeAt(dirfd(stream.get()), entry->d_name);
        }
    }
    stream.reset();
    return unlinkat(parent, name, AT_REMOVEDIR) == 0 ? 0 : -1;
}

}  // namespace

int removeTree(const char* path) {
    if (!path) {
        return -1;
    }
    // "link/" would make the system follow the link, so the top is named without trailing slashes.
    std::string top(path);
    while (top.size() > 1 && top.back() == '/') {
        top.pop_back();
    }
    return removeAt(AT_FDCWD, top.c_str());
}
