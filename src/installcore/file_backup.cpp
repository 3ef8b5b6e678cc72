// Saving a Product's named files before extraction and putting them back afterwards.
#include <cerrno>
#include <climits>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/ascii.h"
#include "foundation/copy_file.h"
#include "foundation/install_log.h"
#include "foundation/make_directories.h"
#include "foundation/utc_timestamp.h"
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

/// Makes destination a symbolic link with the same target as the link source.
bool copyLink(const std::string& destination, const std::string& source) {
    char target[PATH_MAX];
    ssize_t length = readlink(source.c_str(), target, sizeof target);
    if (length < 0 || static_cast<size_t>(length) == sizeof target) {
        return false;
    }
    std::string text(target, static_cast<size_t>(length));
    if (symlink(text.c_str(), destination.c_str()) == 0) {
        return true;
    }
    struct stat existing;
    return errno == EEXIST && lstat(destination.c_str(), &existing) == 0 && !S_ISDIR(existing.st_mode) &&
           unlink(destination.c_str()) == 0 && symlink(text.c_str(), destination.c_str()) == 0;
}

/// Copies a regular file's bytes, or a link as a link (never what it points
/// to); anything else is left alone with a log line. False when nothing was copied.
bool copyEntry(const std::string& destination, const std::string& source) {
    struct stat status;
    if (lstat(source.c_str(), &status) != 0) {
        return false;
    }
    if (S_ISLNK(status.st_mode)) {
        return copyLink(destination, source);
    }
    if (!S_ISREG(status.st_mode)) {
        setupLog(WARN, nullptr, "%s is neither a regular file nor a link: not copied", source.c_str());
        return false;
    }
    return copyFile(destination.c_str(), source.c_str()) == 0;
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
        std::string copy = path + "." + (dated ? backupSuffix() : std::string("backup"));
        if (copyEntry(copy, path) && dated) {
            recordCopy(*this, serverRoot, copy);
        }
    }
}

void Product::restoreFiles(const char* base) {
    if (!info()) {
        return;
    }
    ListItems items(*info(), PKG_RESTOREFILES);
    for (char** item = items.get(); item && *item; ++item) {
        std::string path = underBase(*item, base);
        std::string copy = path + ".backup";
        if (copyEntry(path, copy)) {
            unlink(copy.c_str());
        }
    }
}
