// uninstall: removes installed components from the server root that holds the program.
#include <csignal>
#include <cstdio>
#include <memory>
#include <unistd.h>

#include "uninstall/uninstall_command_line.h"
#include "uninstall/uninstall_session.h"

namespace {

void signalHandler(int signalNumber) {
    printf("\nInterrupt [%d]. Uninstallation aborts.\n", signalNumber);
    if (!uninstaller) {
        _exit(2);
    }
    uninstaller->removeAnswersFile();
    uninstaller->abort(2);
}

}  // namespace

int main(int argc, char** argv) {
    auto session = std::make_unique<Uninstaller>(argc > 0 ? argv[0] : "");
    uninstaller = session.get();
    signal(SIGINT, signalHandler);
    int outcome = session->parseOptions(argc, argv);
    if (outcome == OPTIONS_GO_ON && session->init() == 0) {
        session->run();
    }
    uninstaller = nullptr;
    return outcome == OPTIONS_FAILED ? 1 : 0;
}
