/*
 * Walks the path from its first component to the whole, making or checking one prefix per turn,
 * and tests write permission only at the end.
 */
#include "foundation/make_directories.h"

#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int ensureDirectory(const std::string& path, mode_t mode) {
    struct stat status;
    if (stat(path.c_str(), &status) != 0) {
        return mkdir(path.c_str(), mode) == 0 ? MKDIRS_DONE : MKDIRS_MKDIR_FAILED;
    }
    return S_ISDIR(status.st_mode) ? MKDIRS_DONE : MKDIRS_NOT_A_DIRECTORY;
}

}  // namespace

int makeDirectories(const char* path, mode_t mode) {
    if (!path) {
        return MKDIRS_MKDIR_FAILED;
    }
    std::string whole(path);
    // A leading "/" is not a separator.
    size_t separator = whole.empty() ? std::string::npos : whole.find('/', 1);
    for (;;) {
        // "/a/b" gives the prefixes "/a" and "/a/b"; npos as length takes the whole text. A
        // doubled slash only repeats a prefix as "/a/", which stat finds existing.
        int result = ensureDirectory(whole.substr(0, separator), mode);
        if (result != MKDIRS_DONE) {
            return result;
        }
        if (separator == std::string::npos) {
            return access(path, W_OK) == 0 ? MKDIRS_DONE : MKDIRS_NOT_WRITABLE;
        }
        separator = whole.find('/', separator + 1);
    }
}
