// setup: installs the components of a package into a server root.
#include "setup/installer_session.h"
#include "setup/setup_signals.h"

int main(int argc, char** argv) {
    installSignalHandlers();
    installer = new Installer(argc, argv);
    int status = installer->optionStatus;
    if (status < 0) {
        status = installer->init() == 0 && installer->install() == 0 ? 0 : 1;
    }
    // The interrupt handler must not reach a session that is being destroyed; nothing of
    // the run's files is left for it once the session is forgotten.
    installer->removeRunFiles();
    Installer* ending = installer;
    installer = nullptr;
    delete ending;
    return status;
}
