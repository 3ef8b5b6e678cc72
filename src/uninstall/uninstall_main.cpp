// uninstall: removes installed components from the server root that holds the program.
#include <memory>

#include <unistd.h>

#include "dialogs/dialog_manager.h"
#include "installcore/run_interrupts.h"
#include "uninstall/uninstall_command_line.h"
#include "uninstall/uninstall_session.h"

namespace {

/// Only async-signal-safe work: the screen's end, the line, the answers file's removal.
void signalHandler(int signalNumber) {
    DialogManager::endScreenOnSignal();
    writeInterruptLine(signalNumber, "Uninstallation");
    if (uninstaller) {
        uninstaller->removeAnswersFile();
    }
    _exit(2);
}

}  // namespace

int main(int argc, char** argv) {
    auto session = std::make_unique<Uninstaller>(argc > 0 ? argv[0] : "");
    uninstaller = session.get();
    installRunInterruptHandler(signalHandler);
    int outcome = session->parseOptions(argc, argv);
    int status = outcome == OPTIONS_FAILED ? 1 : 0;
    if (outcome == OPTIONS_GO_ON) {
        status = session->init() == 0 ? session->run() : 1;
    }
    uninstaller = nullptr;
    return status;
}
