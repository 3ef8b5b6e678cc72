// Removing installed entries below the directories an installation owns, never through a symbolic link.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "foundation/file_handles.h"

/// The path a record names below base: name itself when absolute, else
/// base + "/" + name; nothing unless it lies strictly below base without a
/// ".." component (judged on the text, before any disk access).
std::optional<std::string> pathBelow(const std::string& base, const std::string& name);

/// Entries are reached from a base directory one component at a time with
/// O_NOFOLLOW, so a link planted anywhere below a base is removed itself and
/// never leads out of it; nothing is removed below a directory that another user
/// could have moved into its own (unsafeTransition). The bases themselves may be
/// reached through links.
class InstalledTree {
public:
    /// The directories whose contents may be removed (server root, destination).
    explicit InstalledTree(const std::vector<std::string>& bases);

    /// The deepest base (as given, without trailing "/") that the path lies
    /// strictly below; NULL when it lies below none or names a ".." component.
    const std::string* baseOf(const std::string& path) const;

    enum class Removal {
        removed,    ///< a file or link, unlinked
        directory,  ///< a directory: left in place
        missed,     ///< missing, outside the bases, or not removable
        refused,    ///< reached only through a symbolic link: never touched
        movable,    ///< below a directory another user could have moved where it is: never touched
    };
    /// Unlinks the entry unless it is a directory. A path ending in "/" names
    /// a directory only: anything else there is missed, a link there refused.
    Removal removeUnlessDirectory(const std::string& path);
    /// Removes the directory when it is empty.
    void removeDirectory(const std::string& path);

private:
    struct Entry {
        int parentFd = -1;
        std::string name;
        bool directoryOnly = false;
        Removal unreached = Removal::missed;  ///< when the parent is not reached: missed, refused or movable
    };
    /// The index of the path's deepest base and the components below it; false
    /// when it lies below no base or names "..".
    bool place(const std::string& path, size_t& index, std::vector<std::string>& components) const;
    /// Opens the entry's parent; false when the path is refused or unreachable.
    bool locate(const std::string& path, Entry& entry);
    int baseFd(size_t index);

    std::vector<std::string> bases_;
    std::vector<std::optional<UniqueFd>> baseFds_;  // opened on first use
    // The parent directory reached last: installed files come directory by directory.
    std::string parentKey_;
    std::optional<UniqueFd> parentFd_;
    Removal parentUnreached_ = Removal::missed;
};
