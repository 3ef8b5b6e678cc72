// Saving a Product's named files before extraction and putting them back afterwards.
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/ascii.h"
#include "foundation/copy_file.h"
#include "foundation/install_log.h"
#include "foundation/make_directories.h"
#include "foundation/utc_timestamp.h"
#include "installcore/component_file_place.h"
#include "installcore/file_log.h"
#include "installcore/file_names.h"
#include "installcore/installed_tree.h"
#include "installcore/list_items.h"
#include "installcore/package_keys.h"
#include "installcore/product.h"

namespace {

std::string underBase(const char* item, const char* base) {
    return item[0] == '/' ? std::string(item) : std::string(base) + "/" + item;
}

/// Year to second in UTC, 14 digits.
std::string backupSuffix() {
    char stamp[32];
    int length = utcTimestamp(stamp, sizeof stamp);
    return std::string(stamp, length > 0 ? static_cast<size_t>(length - 1) : 0);
}

/// Records a dated copy in the Product's file log, so that removal deletes it too.
void recordCopy(const Product& product, const char* serverRoot, const std::string& copy) {
    std::string logFile = product.get("LogFile") ? product.get("LogFile") : "";
    size_t slash = logFile.find('/');
    if (slash == std::string::npos || !pathBelow(std::string(serverRoot) + "/" + SETUP_DIR, logFile)) {
        return;
    }
    std::string directory = logFile.substr(0, slash);
    std::string name = logFile.substr(slash + 1);
    name = name.substr(0, name.find('.'));
    // On a first installation the log's directory does not exist yet.
    makeDirectories((std::string(serverRoot) + "/" + SETUP_DIR + "/" + directory).c_str(), 0755);
    appendProductLog(serverRoot, directory.c_str(), name.c_str(), fileLogKey(copy).c_str());
}

/// Makes `to` a symbolic link with the same target as the link `from`, both in the
/// directory. 0, or the errno of the step that failed.
int copyLink(int directory, const std::string& to, const std::string& from) {
    char target[PATH_MAX];
    ssize_t length = readlinkat(directory, from.c_str(), target, sizeof target);
    if (length < 0 || static_cast<size_t>(length) == sizeof target) {
        return length < 0 ? errno : ENAMETOOLONG;
    }
    std::string text(target, static_cast<size_t>(length));
    if (symlinkat(text.c_str(), directory, to.c_str()) == 0) {
        return 0;
    }
    struct stat existing;
    if (errno != EEXIST || fstatat(directory, to.c_str(), &existing, AT_SYMLINK_NOFOLLOW) != 0) {
        return errno;
    }
    if (S_ISDIR(existing.st_mode)) {
        return EISDIR;
    }
    return unlinkat(directory, to.c_str(), 0) == 0 && symlinkat(text.c_str(), directory, to.c_str()) == 0 ? 0 : errno;
}

/// The directory of a listed file, reached as placeComponentFile reaches it; one not
/// reached safely is named in the log.
ComponentFile placeListed(const char* base, const char* item) {
    ComponentFile file = placeComponentFile(base, item);
    if (!file.refusal.empty()) {
        setupLog(WARN, nullptr, "%s is not copied: %s", underBase(item, base).c_str(), file.refusal.c_str());
    }
    return file;
}

/// Copies the file name + from to name + to in the file's directory: a regular file's
/// bytes, or a link as a link (never what it points to); anything else is left alone
/// with a log line (shown: the file's path), and so is a copy that fails. False when
/// nothing was copied.
bool copyBeside(const ComponentFile& file, const std::string& shown, const std::string& to, const std::string& from) {
    if (!file.directory) {
        return false;
    }
    int directory = file.directory.get();
    std::string source = file.name + from;
    std::string destination = file.name + to;
    struct stat status;
    if (fstatat(directory, source.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
        return false;
    }
    if (!S_ISLNK(status.st_mode) && !S_ISREG(status.st_mode)) {
        setupLog(WARN, nullptr, "%s is neither a regular file nor a link: not copied", (shown + from).c_str());
        return false;
    }
    int error = S_ISLNK(status.st_mode) ? copyLink(directory, destination, source)
                                        : copyFileBetween(directory, source.c_str(), directory, destination.c_str());
    if (error != 0) {
        setupLog(WARN, nullptr, "Cannot copy %s to %s: %s", (shown + from).c_str(), (shown + to).c_str(),
                 strerror(error));
    }
    return error == 0;
}

}  // namespace

void Product::backupFiles(const char* listKey, const char* target, const char* serverRoot) {
    if (!info()) {
        return;
    }
    const bool dated = asciiEqualsIgnoreCase(listKey, PKG_BACKUPFILES);
    ListItems items(*info(), listKey);
    for (char** item = items.get(); item && *item; ++item) {
        std::string path = underBase(*item, target);
        std::string suffix = "." + (dated ? backupSuffix() : std::string("backup"));
        if (copyBeside(placeListed(target, *item), path, suffix, "") && dated) {
            recordCopy(*this, serverRoot, path + suffix);
        }
    }
}

void Product::restoreFiles(const char* base) {
    if (!info()) {
        return;
    }
    ListItems items(*info(), PKG_RESTOREFILES);
    for (char** item = items.get(); item && *item; ++item) {
        ComponentFile file = placeListed(base, *item);
        if (copyBeside(file, underBase(*item, base), "", ".backup")) {
            unlinkat(file.directory.get(), (file.name + ".backup").c_str(), 0);
        }
    }
}
