// Removing a component's installed files by its file log, and moving its post-uninstall program aside.
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <string>
#include <unistd.h>
#include <unordered_set>
#include <vector>

#include "foundation/ascii.h"
#include "foundation/file_checks.h"
#include "foundation/file_handles.h"
#include "foundation/inf_section.h"
#include "foundation/install_log.h"
#include "foundation/path_names.h"
#include "foundation/regular_file.h"
#include "installcore/component_file_place.h"
#include "installcore/file_log.h"
#include "installcore/file_names.h"
#include "installcore/file_removal_workers.h"
#include "installcore/installed_tree.h"
#include "installcore/package_keys.h"
#include "installcore/product.h"
#include "installcore/safe_directories.h"
#include "installcore/server_root_lock.h"

namespace {

/// Owner of a parsed file log.
struct ParsedLog {
    explicit ParsedLog(const std::string& text) : section(parseInfText(text.data(), text.size(), INF_MODE_BLANK)) {}
    ~ParsedLog() { freeInfSection(section); }
    ParsedLog(const ParsedLog&) = delete;
    ParsedLog& operator=(const ParsedLog&) = delete;
    InfSection* section;
};

/// The relative path up to and including its last "/"; the whole path when it has none.
std::string directoryPart(const std::string& relative) {
    size_t slash = relative.rfind('/');
    return slash == std::string::npos ? relative : relative.substr(0, slash + 1);
}

constexpr char kOutside[] = "it lies outside the server root and the component's destination";

/// 1 when something is at the path.
int stillThere(const std::string& path) {
    struct stat status;
    return lstat(path.c_str(), &status) == 0 ? 1 : 0;
}

/// How the destination is reached; logged when other users could lead it elsewhere.
DirectoryWay wayToDestination(const char* destination) {
    JudgedDirectory judged = judgeExistingDirectory(destination);
    if (judged.way == DirectoryWay::unsafe) {
        setupLog(WARN, nullptr, "Nothing below the destination %s is removed: %s can be changed by users other than "
                 "root and the running user", destination, judged.place.data());
    }
    return judged.way;
}

}  // namespace

void Product::renamePostUninstall(const char* serverRoot, VRString& program) {
    std::optional<std::string> path = pathBelow(serverRoot, program.data() ? program.data() : "");
    if (!path) {
        setupLog(WARN, nullptr, "The post-uninstall program %s lies outside %s: it is not run",
                 program.data() ? program.data() : "", serverRoot);
        program = VRString();
        return;
    }
    ComponentFile placed = placeComponentProgram(serverRoot, program.data());
    if (!placed.refusal.empty()) {
        setupLog(WARN, nullptr, "The post-uninstall program %s is not run: %s", path->c_str(), placed.refusal.c_str());
        program = VRString();
        return;
    }
    std::string movedName = std::string(baseName(path->c_str()).data()) + "-post";
    UniqueFd root(open(serverRoot, O_PATH | O_DIRECTORY | O_CLOEXEC));
    // A program that is not there is no error.
    if (placed.directory && root) {
        renameat(placed.directory.get(), placed.name.c_str(), root.get(), movedName.c_str());
    }
    program = VRString((std::string(serverRoot) + "/" + movedName).c_str());
}

int Product::removeFiles(const char* serverRoot, std::vector<EntryLeft>* refused) {
    if (const char* program = get(PKG_POSTUNINSTALL); program && *program) {
        VRString moved(program);
        renamePostUninstall(serverRoot, moved);
        set(PKG_POSTUNINSTALL, moved.data() ? moved.data() : "");
    }
    const char* logFile = get("LogFile");
    if (!logFile || !*logFile) {
        return 0;
    }
    std::string setupDirectory = std::string(serverRoot) + "/" + SETUP_DIR;
    std::optional<std::string> logPath = pathBelow(setupDirectory, logFile);
    if (!logPath) {
        setupLog(WARN, nullptr, "The file log name %s leads out of %s: nothing removed", logFile,
                 setupDirectory.c_str());
        return 0;
    }
    if (!fileExists(logPath->c_str())) {
        return 0;
    }
    ServerRootLock lock(serverRoot, LockDirectory::Existing);
    if (!lock.held()) {
        setupLog(FATAL, nullptr, "%s: nothing removed", lock.failure().c_str());
        return 1;  // the file log, and whatever it names
    }
    // Taken only when it is a regular file: a FIFO there is not waited on.
    std::string text;
    if (std::string unread = readRegularFile(logPath->c_str(), INF_FILE_LIMIT, &text); !unread.empty()) {
        setupLog(WARN, nullptr, "Cannot read the file log %s; nothing removed", unread.c_str());
        return 1;  // the log itself, and whatever it names
    }
    ParsedLog log(text);

    // Only what lies inside the server root or the component's own destination goes. The
    // destination is entered only as long as no other user can change the way to it; a
    // missing one is not entered either, as something of another user's may appear there.
    std::vector<std::string> places = {serverRoot};
    std::vector<std::string> bases = {serverRoot};
    DirectoryWay destinationWay = DirectoryWay::safe;
    if (const char* destination = get("Destination"); destination && *destination) {
        destinationWay = wayToDestination(destination);
        places.push_back(destination);
        if (destinationWay == DirectoryWay::safe) {
            bases.push_back(destination);
        }
    }
    std::vector<std::string> paths;
    std::vector<std::string> relatives;
    paths.reserve(log.section->valueNames.size());
    relatives.reserve(log.section->valueNames.size());
    InstalledTree tree(bases);
    InstalledTree placesTree(places);
    // KeepFiles and KeepDirectories name entries relative to the component's own base.
    InstalledTree ownBase({places.back()});
    ParallelRemoval removal(bases, log.section->valueNames.size());
    std::vector<EntryLeft> untouched;
    std::vector<std::string> outside;
    size_t inside = 0;
    int left = 0;
    for (const char* key : log.section->valueNames) {
        std::string path = fileLogPath(key);
        // An entry belongs to the deepest place it lies in, whose judgement governs it: it
        // is removed only when that place is entered.
        const std::string* place = placesTree.baseOf(path);
        if (!place) {
            // Outside the root and the destination, or spelled otherwise: not removed from here.
            if (stillThere(path)) {
                outside.push_back(std::move(path));
            }
            continue;
        }
        ++inside;
        const std::string* own = ownBase.baseOf(path);
        std::string relative = path.substr((own ? own : place)->size() + 1);
        if (info()->listContains(PKG_KEEPFILES, relative.c_str()) ||
            info()->listContains(PKG_KEEPDIRS, directoryPart(relative).c_str())) {
            continue;
        }
        const std::string* base = tree.baseOf(path);
        if (!base || *base != *place) {
            if (stillThere(path)) {
                ++left;
                if (destinationWay == DirectoryWay::unsafe) {
                    untouched.push_back({path, kOthersCanChange});
                }
            }
            continue;
        }
        removal.add(path);
        paths.push_back(std::move(path));
        relatives.push_back(std::move(relative));
    }
    std::vector<InstalledTree::Removal> removals = removal.finish();
    std::vector<std::string> directories;
    std::unordered_set<std::string, AsciiCaseHash, AsciiCaseEqual> remembered;
    for (size_t index = 0; index < paths.size(); ++index) {
        if (removals[index] == InstalledTree::Removal::directory &&
            !info()->listContains(PKG_KEEPDIRS, relatives[index].c_str()) && remembered.insert(paths[index]).second) {
            directories.push_back(paths[index]);
        }
        if (removals[index] == InstalledTree::Removal::missed) {
            left += stillThere(paths[index]);
        }
        if (removals[index] == InstalledTree::Removal::refused && stillThere(paths[index])) {
            untouched.push_back({paths[index], kThroughLink});
        }
        // Left where it is, as below a destination not entered.
        if (removals[index] == InstalledTree::Removal::movable && stillThere(paths[index])) {
            ++left;
            untouched.push_back({paths[index], kMovedThere});
        }
    }
    // A log with nothing inside names a root that was moved or copied: it stays to find the files.
    if (inside == 0) {
        left += static_cast<int>(outside.size());
    } else {
        for (std::string& path : outside) {
            untouched.push_back({std::move(path), kOutside});
        }
    }
    for (EntryLeft& entry : untouched) {
        setupLog(WARN, nullptr, "%s was not removed: %s", entry.path.c_str(), entry.reason);
        if (refused) {
            refused->push_back(std::move(entry));
        }
    }
    // The log is all that finds what stays.
    if (left == 0) {
        unlink(logPath->c_str());
    }
    for (auto directory = directories.rbegin(); directory != directories.rend(); ++directory) {
        tree.removeDirectory(*directory);
    }
    return left;
}
