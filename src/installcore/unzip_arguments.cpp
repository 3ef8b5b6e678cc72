/*
 * Accepts two command forms only: -l with an archive, or -o, -qq and -d with a directory and an
 * archive. The loop collects the arguments in any order, and the combination is judged after it. A
 * repeated option or a second archive matches no branch and is rejected.
 */
#include "installcore/unzip_arguments.h"

#include <cstring>

std::optional<UnzipCommand> parseUnzipArguments(int argc, const char* const* argv) {
    bool overwrite = false, quiet = false, list = false, hasTarget = false;
    UnzipCommand command;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (!arg) {
            return std::nullopt;
        }
        if (strcmp(arg, "-o") == 0 && !overwrite) {
            overwrite = true;
        } else if (strcmp(arg, "-qq") == 0 && !quiet) {
            quiet = true;
        } else if (strcmp(arg, "-l") == 0 && !list) {
            list = true;
        } else if (strcmp(arg, "-d") == 0 && !hasTarget && i + 1 < argc && argv[i + 1] && *argv[i + 1]) {
            // The next argument is taken whatever it looks like, so "-d -x" names the directory
            // "-x"; the increment keeps the loop from reading it again.
            hasTarget = true;
            command.targetDirectory = argv[++i];
        } else if (arg[0] != '-' && *arg && command.archive.empty()) {
            command.archive = arg;
        } else {
            return std::nullopt;
        }
    }
    if (command.archive.empty()) {
        return std::nullopt;
    }
    if (list && !overwrite && !quiet && !hasTarget) {
        command.action = UnzipCommand::Action::list;
        return command;
    }
    if (!list && overwrite && quiet && hasTarget) {
        return command;
    }
    return std::nullopt;
}
