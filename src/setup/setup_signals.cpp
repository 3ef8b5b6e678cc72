#include "setup/setup_signals.h"

#include <unistd.h>

#include "dialogs/dialog_manager.h"
#include "installcore/extraction_hooks.h"
#include "installcore/run_interrupts.h"
#include "setup/installer_session.h"

void signalHandler(int signalNumber) {
    // The line goes to the terminal after the screen is gone, so that it stays visible.
    DialogManager::endScreenOnSignal();
    writeInterruptLine(signalNumber, "Installation");
    if (installer) {
        installer->removeRunFiles();
    }
    _exit(2);
}

void installSignalHandlers() {
    installRunInterruptHandler(signalHandler);
    setUnzipSigHandler(signalHandler);
    // A signal during an extraction leaves the terminal usable.
    setExtractionScreenEnder(DialogManager::endScreen);
}
