/*
 * Holds the frame of a setup run: ownership of the answers, the temporary cache and log, error
 * messages and the way out. createRunFiles must come before openLog, because it sets the path the
 * log is opened at. At the end closeLog moves the log into the server root, and endRun deletes the
 * run's files before it ends the process.
 */
#include "setup/installer_session.h"

#include <cstdio>

#include <unistd.h>

#include "dialogs/dialog.h"
#include "dialogs/dialog_manager.h"
#include "foundation/copy_file.h"
#include "foundation/file_handles.h"
#include "foundation/install_log.h"
#include "installcore/file_names.h"
#include "installcore/safe_directories.h"

Installer* installer = nullptr;

Installer::Installer() : infFileName(KELVORA_INF) {}

Installer::~Installer() {
    DialogManager::endScreen();
    // The owned document is destroyed with the members, before the base class destructor runs, so
    // the plain pointer is cleared first.
    answers = nullptr;
}

void Installer::setAnswers(std::unique_ptr<InstallInfo> document) {
    ownedAnswers_ = std::move(document);
    answers = ownedAnswers_.get();
}

int Installer::createRunFiles() {
    runFiles_ = RunFiles::create(temporaryDirectory().data());
    if (!runFiles_) {
        return -1;
    }
    tempAnswersPath = runFiles_->cachePath().c_str();
    logPath = runFiles_->logPath().c_str();
    return 0;
}

void Installer::reportError(const VRString& message) {
    setupLog(FATAL, "Setup", "%s", message.data());
    if (mode == INSTALLER_INTERACTIVE) {
        Dialog::print((VRString("ERROR: ") + message + "\n").data());
    } else {
        printf("ERROR: %s\n", message.data());
        fflush(stdout);
    }
}

int Installer::refuseUnderLock(const VRString& message) {
    // A message without text means the check passed, so the screen is left alone.
    if (!message.data()) {
        return 0;
    }
    setupLog(FATAL, "Setup", "%s", message.data());
    DialogManager::endScreen();
    printf("ERROR: %s\n", message.data());
    fflush(stdout);
    return -1;
}

void Installer::removeRunFiles() {
    if (RunFiles* files = runFiles_.get()) {
        files->remove();
    }
}

void Installer::endRun(int status) {
    removeRunFiles();
    abort(status);
}

VRString Installer::setupDirectory() const {
    return serverRoot + "/" + SETUP_DIR;
}

void Installer::openLog() {
    setupOpenLog(logPath.data());
    setupLog(INFO, "Setup", "Start...");
}

void Installer::closeLog() {
    // Logged before the copy is made, so that the copied log contains this line too.
    setupLog(INFO, "Setup", "DONE");
    // A refused server root is no place for the log, nor one that another user has since
    // replaced: the setup directory is reached as the lock reaches it.
    if (!serverRoot.data() || !logPath.data()) {
        return;
    }
    UniqueFd directory = openDirectorySafely(serverRoot.data(), SETUP_DIR, false);
    // The temporary log is deleted only after a successful copy, and logPath changes with it; on
    // failure both the file and the path stay as they were.
    if (directory.valid() && copyFileAt(directory.get(), INSTALL_LOG, logPath.data()) == 0) {
        unlink(logPath.data());
        logPath = setupDirectory() + "/" + INSTALL_LOG;
    }
}
