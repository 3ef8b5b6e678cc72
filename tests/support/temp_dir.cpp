/*
 * Makes a uniquely named directory on construction and deletes its whole tree on destruction.
 */
#include "support/temp_dir.h"

#include <cstdlib>
#include <ftw.h>
#include <cstdio>
#include <unistd.h>
#include <sys/stat.h>

namespace testsupport {

namespace {

int removeEntry(const char* path, const struct stat*, int, struct FTW*) {
    // Test trees may hold directories made unwritable on purpose.
    chmod(path, 0700);
    return remove(path);
}

}  // namespace

TempDir::TempDir() {
    const char* base = getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/kvtest.XXXXXX";
    // mkdtemp replaces the X characters in place, so pattern holds the real name afterwards.
    if (!mkdtemp(pattern.data())) {
        perror("mkdtemp");
        abort();
    }
    path_ = pattern;
}

TempDir::~TempDir() {
    // FTW_DEPTH visits contents before their directory; FTW_PHYS keeps the walk from following
    // links out of the tree.
    nftw(path_.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
}

std::string TempDir::file(const std::string& relative) const {
    return path_ + "/" + relative;
}

}  // namespace testsupport
