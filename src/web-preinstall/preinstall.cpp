/*
 * Sets up a run from the command line and carries it to its result. The constructor chooses run
 * mode 1 and install type 2 before the options are read, so that an option can override them. init
 * must succeed before start, which checks the answers in run mode 2, and otherwise shows the
 * screens and saves.
 */
#include "web-preinstall/preinstall.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include "dialogs/dialog_alert.h"

std::string errorMsg;

PreInstall::PreInstall(int argc, char** argv) {
    setRunMode(1);
    setInstallType(2);
    parseOptions(argc, argv);
}

PreInstall::~PreInstall() {
    if (runMode() == 1) {
        endScreen();
    }
}

void PreInstall::parseOptions(int argc, char** argv) {
    int option;
    while ((option = getopt(argc, argv, "sl:m:f:r")) != -1) {
        switch (option) {
        case 's':
            setRunMode(2);
            break;
        case 'l':
            logPath_ = optarg;
            break;
        case 'm':
            setInstallType(static_cast<int>(strtol(optarg, nullptr, 10)));
            break;
        case 'f':
            installCachePath_ = optarg;
            break;
        case 'r':
            reconfigure_ = 1;
            break;
        default:
            // getopt has named the unknown option on standard error.
            break;
        }
    }
}

int PreInstall::refuse(const char* message) {
    errorMsg = message;
    // A refusal can come before init has called initScreen, so run mode 1 alone is not enough for
    // an alert.
    if (runMode() == 1 && _winMode == 1) {
        DialogAlert alert(errorMsg.c_str());
        alert.execute();
    } else {
        fputs(errorMsg.c_str(), stdout);
        fflush(stdout);
    }
    return -1;
}

int PreInstall::start() {
    if (runMode() == 2) {
        return checkSilentAnswers();
    }
    // An upgrade skips the questions, because init has already filled the section from the
    // previous values and the defaults.
    if (!upgrade_ && runScreens() != 0) {
        return -1;
    }
    if (saveAnswers() != 0) {
        return refuse("ERROR: Install cache not saved.\n");
    }
    return 0;
}
