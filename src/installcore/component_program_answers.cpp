#include "installcore/component_program_answers.h"

#include <sys/stat.h>
#include <unistd.h>

#include "foundation/install_info.h"

namespace {

constexpr mode_t kPrivateFile = 0600;

/// Nothing at the path yet, or a regular file of this user that no one else can read.
bool isPrivatePath(const char* path) {
    struct stat held;
    if (lstat(path, &held) != 0) {
        return true;
    }
    return S_ISREG(held.st_mode) && held.st_uid == geteuid() && (held.st_mode & 07777) == kPrivateFile;
}

}  // namespace

int saveProgramAnswers(const InstallInfo& answers, const char* path) {
    if (path == nullptr || !isPrivatePath(path)) {
        return -1;
    }
    InstallInfo copy(answers);
    copy.setMode(1);
    return copy.save(path, kPrivateFile);
}
