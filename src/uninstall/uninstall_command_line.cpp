/*
 * Turns the arguments into session flags and, for a silent run, into the SilentOptions whose check
 * decides the outcome. Without -s, the ID, password, URL and -force have no effect. The scan stops
 * at -h, so options after it are never looked at.
 */
#include "uninstall/uninstall_command_line.h"

#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "foundation/message_table.h"
#include "installcore/component_program_flags.h"
#include "uninstall/uninstall_session.h"

namespace {

/// -f takes a value so that "-force" passes the parser as -f "orce".
constexpr char kOptions[] = "?hSsf:u:p:l:";

/// Overwrites the argument's bytes, so that the password cannot be read from the
/// process's command line.
void wipeArgument(char* argument) {
    // Keeps the length, so "secret" becomes "xxxxxx" and the end of the argument stays in place.
    memset(argument, 'x', strlen(argument));
}

}  // namespace

void printUsage() {
    printf("%s Uninstall Program\n", getMessage("Name").data());
    printf("Usage: uninstall [-s -u <uid> -p <password -l <LdapURL>] [-h] [-force]\n");
    printf("Options:\n");
    printf("   -h            print out this message\n");
    printf("   -s            silent uninstallation mode\n");
    printf("   -S            Umbrix specific uninstallation\n");
    printf("   -u <uid>      server configuration admin ID\n");
    printf("   -p <password> server configuration admin password\n");
    printf("   -l <LdapURL>  configuration Ldap URL\n");
    printf("   -force\tforce silent uninstall even with wrong admin ID and admin password\n");
    fflush(stdout);
}

int Uninstaller::parseOptions(int argc, char** argv) {
    silent = 0;
    SilentOptions options;
    optind = 1;
    for (int option; (option = getopt(argc, argv, kOptions)) != -1;) {
        switch (option) {
        case 'h':
            printUsage();
            return OPTIONS_END;
        case 's':
            silent = 1;
            break;
        case 'S':
            QenzUmbrix = 1;
            break;
        case 'u':
            options.adminId = optarg;
            break;
        case 'p':
            options.password = optarg;
            // Must follow the assignment, because only x characters are left in the argument
            // afterwards.
            wipeArgument(optarg);
            break;
        case 'l':
            options.url = optarg;
            break;
        default:
            // The f of "-force" has no case of its own and also ends up here, where it is passed
            // over.
            if (optopt == 0) {
                break;  // "-?" itself, which getopt reports like an error
            }
            printUsage();
            return OPTIONS_FAILED;
        }
    }
    if (!silent) {
        return OPTIONS_GO_ON;
    }
    for (int i = 0; i < argc; ++i) {
        // Only the exact word counts: "-forced" gets through the parser as well but forces
        // nothing.
        if (strcmp(argv[i], "-force") == 0) {
            options.force = 1;
        }
    }
    return checkSilentCredentials(*this, options);
}
