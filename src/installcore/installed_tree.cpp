/*
 * Turns a path into an open parent directory and a last name, then removes that name there. place
 * picks the base and splits the rest on the text alone, locate walks the components one by one,
 * and the two removal methods act on the descriptor it found. The parent reached last is kept, so
 * a run of entries in one directory is walked once. That state changes with each walk, so an
 * object must not be used by two threads at once.
 */
#include "installcore/installed_tree.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

#include "foundation/reached_directory.h"

namespace {

std::string withoutTrailingSlashes(std::string path) {
    while (!path.empty() && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

/// The components of a path below its base: no empty or "." components; false for "..".
bool splitComponents(const std::string& relative, std::vector<std::string>& components) {
    size_t start = 0;
    // The bound includes the size itself, so the piece after a final slash is handled too, as an
    // empty one: "a//./b/" yields "a" and "b".
    while (start <= relative.size()) {
        size_t end = relative.find('/', start);
        if (end == std::string::npos) {
            end = relative.size();
        }
        std::string component = relative.substr(start, end - start);
        if (component == "..") {
            return false;
        }
        if (!component.empty() && component != ".") {
            components.push_back(std::move(component));
        }
        start = end + 1;
    }
    return true;
}

/// The bases as the log's paths start with them: the extractor drops trailing "/".
std::vector<std::string> normalisedBases(const std::vector<std::string>& bases) {
    std::vector<std::string> normalised;
    for (const std::string& base : bases) {
        // An empty base is dropped, whereas "/" is kept and becomes the empty string, which baseFd
        // opens as the root.
        if (!base.empty()) {
            normalised.push_back(withoutTrailingSlashes(base));
        }
    }
    return normalised;
}

/// The entry's type bits, itself and not what it may point to; 0 when there is none.
mode_t typeAt(int dirFd, const std::string& name) {
    struct stat status;
    return fstatat(dirFd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 ? status.st_mode & S_IFMT : 0;
}

}  // namespace

InstalledTree::InstalledTree(const std::vector<std::string>& bases)
    : bases_(normalisedBases(bases)), baseFds_(bases_.size()) {}

bool InstalledTree::place(const std::string& path, size_t& index, std::vector<std::string>& components) const {
    // The deepest base holds the path: a destination inside the server root before the root.
    index = bases_.size();
    for (size_t candidate = 0; candidate < bases_.size(); ++candidate) {
        // The slash after the base is required so that "/srv/app" does not hold
        // "/srv/application". The length test rules out the base itself, also when written
        // "/srv/app/".
        const std::string& base = bases_[candidate];
        if (path.size() > base.size() + 1 && path.compare(0, base.size(), base) == 0 && path[base.size()] == '/' &&
            (index == bases_.size() || base.size() > bases_[index].size())) {
            index = candidate;
        }
    }
    if (index == bases_.size()) {
        return false;
    }
    components.clear();
    // A path such as "/srv/app//." passes the text test but leaves no component, so there would be
    // no entry to name.
    return splitComponents(path.substr(bases_[index].size() + 1), components) && !components.empty();
}

const std::string* InstalledTree::baseOf(const std::string& path) const {
    size_t index;
    std::vector<std::string> components;
    return place(path, index, components) ? &bases_[index] : nullptr;
}

std::optional<std::string> pathBelow(const std::string& base, const std::string& name) {
    std::string path = !name.empty() && name[0] == '/' ? name : base + "/" + name;
    // Only the text is judged here: the temporary tree opens nothing, and its pointer is compared
    // but not kept. An empty base gives no path, as normalisedBases drops it.
    if (InstalledTree({base}).baseOf(path) == nullptr) {
        return std::nullopt;
    }
    return path;
}

int InstalledTree::baseFd(size_t index) {
    std::optional<UniqueFd>& fd = baseFds_[index];
    // The optional is filled even when the open fails, so a base that could not be opened is not
    // tried again by this object.
    if (!fd) {
        const std::string& base = bases_[index];
        fd.emplace(open(base.empty() ? "/" : base.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    }
    return fd->get();
}

bool InstalledTree::locate(const std::string& path, Entry& entry) {
    size_t index;
    std::vector<std::string> components;
    if (!place(path, index, components)) {
        return false;
    }
    entry.name = components.back();
    entry.directoryOnly = path.back() == '/';
    components.pop_back();

    // The base's index leads the key, so equal relative paths below two bases stay apart:
    // components "a" and "b" below base 1 give "1/a/b".
    std::string key = std::to_string(index);
    for (const std::string& component : components) {
        key += "/" + component;
    }
    // A parent that was not reached is walked again at the next call, since only a valid
    // descriptor is reused.
    if (key != parentKey_ || !parentFd_ || !parentFd_->valid()) {
        parentKey_ = key;
        parentUnreached_ = Removal::missed;
        // The walk closes each directory as it moves on, so it starts from a duplicate and leaves
        // the base's own descriptor open.
        parentFd_.emplace(fcntl(baseFd(index), F_DUPFD_CLOEXEC, 0));
        for (const std::string& component : components) {
            if (!parentFd_->valid()) {
                break;
            }
            UniqueFd next(openat(parentFd_->get(), component.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            // The open fails alike for a missing entry, a plain file and a link; the type is read
            // to report only the link as refused.
            if (!next.valid() && typeAt(parentFd_->get(), component) == S_IFLNK) {
                parentUnreached_ = Removal::refused;
            } else if (next.valid() && unsafeTransitionAt(parentFd_->get(), next.get())) {
                parentUnreached_ = Removal::movable;
                // Dropping the descriptor ends the walk: the next pass breaks off, or locate
                // returns false when this was the last component.
                next.reset();
            }
            parentFd_.emplace(std::move(next));
        }
    }
    entry.unreached = parentUnreached_;
    entry.parentFd = parentFd_->get();
    return entry.parentFd >= 0;
}

InstalledTree::Removal InstalledTree::removeUnlessDirectory(const std::string& path) {
    Entry entry;
    if (!locate(path, entry)) {
        return entry.unreached;
    }
    // Unlinking comes before any look at the type. Without AT_REMOVEDIR the call fails on a
    // directory, so an ordinary file costs one call and cannot be swapped between a check and its
    // removal.
    if (!entry.directoryOnly && unlinkat(entry.parentFd, entry.name.c_str(), 0) == 0) {
        return Removal::removed;
    }
    mode_t type = typeAt(entry.parentFd, entry.name);
    if (type == S_IFDIR) {
        return Removal::directory;
    }
    // For "x/" a link x is refused, because the slash asks for what lies behind it. For "x" a link
    // that could not be unlinked is merely missed.
    return entry.directoryOnly && type == S_IFLNK ? Removal::refused : Removal::missed;
}

void InstalledTree::removeDirectory(const std::string& path) {
    Entry entry;
    if (locate(path, entry)) {
        // The kernel rejects a directory that still has entries, and the failure is ignored: the
        // directory stays.
        unlinkat(entry.parentFd, entry.name.c_str(), AT_REMOVEDIR);
    }
}
