/*
 * Starts a program with posix_spawnp and blocks until that child ends. The directory change and
 * signal resets are recorded in the settings first, so they happen in the child and leave this
 * process as it was.
 */
#include "installcore/program_spawn.h"

#include <cerrno>
#include <csignal>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace {

/// Owners of the spawn attribute and file-action objects.
struct SpawnSettings {
    SpawnSettings() {
        ready = posix_spawn_file_actions_init(&actions) == 0;
        // The call stands before "&& ready" so that the attributes are initialised even if the
        // file actions failed; the destructor destroys both.
        ready = posix_spawnattr_init(&attributes) == 0 && ready;
    }
    ~SpawnSettings() {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
    SpawnSettings(const SpawnSettings&) = delete;
    SpawnSettings& operator=(const SpawnSettings&) = delete;

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    bool ready = false;
};

}  // namespace

int spawnInDirectory(const char* directory, const std::vector<std::string>& arguments) {
    if (arguments.empty()) {
        return -1;
    }
    // These pointers borrow the strings of arguments, which must stay unchanged until the spawn;
    // the closing null ends the list.
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    SpawnSettings settings;
    // An ignored signal stays ignored across exec, so without this reset a child would inherit an
    // ignored SIGPIPE.
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGQUIT);
    sigaddset(&defaults, SIGPIPE);
    if (!settings.ready || posix_spawnattr_setsigdefault(&settings.attributes, &defaults) != 0 ||
        posix_spawnattr_setflags(&settings.attributes, POSIX_SPAWN_SETSIGDEF) != 0 ||
        (directory && posix_spawn_file_actions_addchdir_np(&settings.actions, directory) != 0)) {
        return -1;
    }
    pid_t child = -1;
    if (posix_spawnp(&child, argv[0], &settings.actions, &settings.attributes, argv.data(), environ) != 0) {
        return -1;
    }
    int status = -1;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            return -1;
        }
    }
    // This is the raw wait status, not the exit code: on Linux, exit code 1 comes back as 256.
    return status;
}
