#include "setup/installer_run_files.h"

std::unique_ptr<RunFiles> RunFiles::create(const std::string& temporaryDirectory) {
    std::unique_ptr<RunFiles> files(new RunFiles());
    if (!files->directory_.create(temporaryDirectory.c_str(), "setup", "install.inf")) {
        return nullptr;
    }
    return files;
}
