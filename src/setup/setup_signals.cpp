#include "setup/setup_signals.h"

#include <csignal>
#include <cstdio>

#include <unistd.h>

#include "dialogs/dialog_manager.h"
#include "installcore/extraction_hooks.h"
#include "setup/installer_session.h"

void signalHandler(int signalNumber) {
    // The line goes to the terminal after the screen is gone, so that it stays visible.
    DialogManager::endScreen();
    fflush(stdout);
    char line[64];
    int length = snprintf(line, sizeof line, "\nInterrupt [%d]. Installation aborts.\n", signalNumber);
    if (length > 0) {
        ssize_t written = write(STDOUT_FILENO, line, static_cast<size_t>(length));
        (void)written;
    }
    if (installer) {
        installer->abort(2);
    }
    _exit(2);
}

void installSignalHandlers() {
    struct sigaction action = {};
    action.sa_handler = signalHandler;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    setUnzipSigHandler(signalHandler);
    // A signal during an extraction leaves the terminal usable.
    setExtractionScreenEnder(DialogManager::endScreen);
}
