#include "setup/installer_run_files.h"

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

#include "installcore/component_program_answers.h"

namespace {

/// A directory of this user that no one else may enter.
bool isPrivateDirectory(const char* path) {
    struct stat held;
    return lstat(path, &held) == 0 && S_ISDIR(held.st_mode) && held.st_uid == geteuid() &&
           (held.st_mode & 07777) == 0700;
}

}  // namespace

std::unique_ptr<RunFiles> RunFiles::create(const std::string& temporaryDirectory) {
    std::unique_ptr<RunFiles> files(new RunFiles());
    if (!files->directory_.create(temporaryDirectory.c_str(), "setup", "install.inf")) {
        return nullptr;
    }
    return files;
}

int RunFiles::writeCache(const InstallInfo& answers) const {
    std::string path = cachePath();
    errno = 0;
    if (saveProgramAnswers(answers, path.c_str()) == 0) {
        return 0;
    }
    // Only the run and the programs it started write in its directory.
    if (isPrivateDirectory(directory_.directory()) && (unlink(path.c_str()) == 0 || errno == ENOENT)) {
        errno = 0;
        if (saveProgramAnswers(answers, path.c_str()) == 0) {
            return 0;
        }
    }
    errno = errno ? errno : EPERM;  // a refusal sets none
    return -1;
}
