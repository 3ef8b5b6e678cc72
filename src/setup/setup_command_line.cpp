// setup's command line: the options, the usage and version texts, the package's source directory.
#include <cstdio>
#include <cstring>

#include <unistd.h>

#include "foundation/file_checks.h"
#include "foundation/message_table.h"
#include "foundation/path_names.h"
#include "installcore/component_program_flags.h"
#include "setup/installer_session.h"

namespace {

// A colon makes getopt demand an argument, so optarg is set for b, f and i. A typed -? ends in the
// default branch, as an unknown option does.
const char* const kOptions = "?hb:srSf:vi:Bkp";
const char* const kBuild = "2003.189.2320";

void printUsage() {
    printf("%s Setup Program Version 4.5\n", getMessage("Name").data());
    printf("Usage: setup [-options] [argument]\n");
    printf("Options:\n");
    printf("   -h            print out this message\n");
    printf("   -s            silent installation mode\n");
    printf("   -f <file>     specify <file> as silent installation script\n");
    printf("   -b <dir>      only install binaries, but no configuration\n");
    printf("   -k            keep installation cache\n");
    printf("   -S            Umbrix specific installation\n");
    printf("   -r            Umbrix specific reconfiguration\n");
}

/// "." names the start directory; a relative path is taken below it.
VRString anchored(const VRString& path, const VRString& startDir) {
    if (path == ".") {
        return startDir;
    }
    // With startDir /tmp, "pkg" becomes /tmp/pkg, while /opt/pkg is returned unchanged.
    if (!path.data() || path.data()[0] != '/') {
        return startDir + "/" + path;
    }
    return path;
}

}  // namespace

Installer::Installer(int argc, char** argv) : Installer() {
    // A constructor cannot return the result, so main reads it from optionStatus: negative means
    // go on, while 0 or 1 ends the run with that exit status.
    optionStatus = parseOptions(argc, argv);
}

int Installer::parseOptions(int argc, char** argv) {
    // The directory of the program is the package source until -i replaces it.
    sourceDir = anchored(dirName(argv[0]), startDir);
    optind = 1;
    int option;
    while ((option = getopt(argc, argv, kOptions)) != -1) {
        switch (option) {
        case 'h':
            printUsage();
            return 0;
        case 'v':
            printf("Setup Program Version 4.2 build %s\n", kBuild);
            return 0;
        case 's':
            mode = INSTALLER_SILENT;
            break;
        case 'f':
            // A name with a slash is kept as typed, relative to the current directory; a bare one
            // is looked for in startDir.
            scriptPath = strchr(optarg, '/') ? VRString(optarg) : startDir + "/" + optarg;
            break;
        case 'b':
            // This shares mode with -s, so the later of the two options on the command line wins.
            mode = INSTALLER_BINARIES_ONLY;
            serverRoot = optarg;
            break;
        case 'k':
            keepInstallCache = 1;
            break;
        case 'S':
            QenzUmbrix = 1;
            break;
        case 'r':
            QenzReconfig = 1;
            break;
        case 'i': {
            size_t length = strlen(optarg);
            // Drops one trailing slash but keeps the root itself: "/pkg/" has length 5 and is cut
            // to 4, "/" has length 1 and stays.
            VRString path(optarg, length > 1 && optarg[length - 1] == '/' ? static_cast<int>(length - 1)
                                                                          : static_cast<int>(length));
            // A path to a file is split: /pkg/my.inf sets infFileName to my.inf and leaves /pkg as
            // the source directory.
            if (!isDirectory(path.data()) && isNonDirectory(path.data())) {
                infFileName = baseName(path.data());
                path = dirName(path.data());
            }
            sourceDir = anchored(path, startDir);
            break;
        }
        case 'B':
            checkBuildNumbers = 0;
            break;
        case 'p':
            skipPhases = 1;
            break;
        default:
            return 1;
        }
    }
    fflush(stdout);
    return -1;
}
