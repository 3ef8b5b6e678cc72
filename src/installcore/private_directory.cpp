#include "installcore/private_directory.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

bool PrivateDirectory::create(const char* temporaryDirectory, const char* prefix, const char* fileName) {
    int length = snprintf(directory_, sizeof directory_, "%s/%s.XXXXXX", temporaryDirectory, prefix);
    size_t nameLength = strlen(fileName);
    if (length < 0 || static_cast<size_t>(length) + 1 + nameLength >= sizeof directory_) {
        directory_[0] = '\0';
        errno = ENAMETOOLONG;
        return false;
    }
    if (!mkdtemp(directory_)) {
        directory_[0] = '\0';
        return false;
    }
    memcpy(file_, directory_, static_cast<size_t>(length));
    file_[length] = '/';
    memcpy(file_ + length + 1, fileName, nameLength + 1);
    return true;
}

void PrivateDirectory::remove() {
    if (file_[0]) {
        unlink(file_);
        file_[0] = '\0';
    }
    if (directory_[0]) {
        rmdir(directory_);
        directory_[0] = '\0';
    }
}
