// The tar variant of extraction: the tar program run in the target directory.
#include <cerrno>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "installcore/product.h"

extern char** environ;

namespace {

/// Runs the program (found on PATH) with the arguments in directory, without a
/// shell, so that no name can change what runs. Its wait status, or -1.
int runInDirectoryWithoutShell(const char* directory, std::vector<std::string> arguments) {
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) {
        return -1;
    }
    pid_t child = -1;
    int status = -1;
    if (posix_spawn_file_actions_addchdir_np(&actions, directory) == 0 &&
        posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }
    posix_spawn_file_actions_destroy(&actions);
    return status;
}

}  // namespace

VRString Product::untarArchive(const char* target, const char* archive, const char* tarProgram, const char* flags,
                               const char* extra) {
    std::vector<std::string> arguments = {tarProgram, flags ? flags : "", archive};
    if (extra && *extra) {
        arguments.push_back(extra);
    }
    return runInDirectoryWithoutShell(target, arguments) == 0 ? VRString() : VRString("Error untarring archive");
}
