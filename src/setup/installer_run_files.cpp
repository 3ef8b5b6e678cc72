#include "setup/installer_run_files.h"

#include <cstdlib>
#include <vector>

#include <unistd.h>

std::unique_ptr<RunFiles> RunFiles::create(const std::string& temporaryDirectory) {
    std::string pattern = temporaryDirectory + "/setup.XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (!mkdtemp(name.data())) {
        return nullptr;
    }
    return std::unique_ptr<RunFiles>(new RunFiles(name.data()));
}

RunFiles::~RunFiles() {
    unlink(cachePath().c_str());
    rmdir(directory_.c_str());
}
