/*
 * Reads the directory settings of a server root with the shared routine
 * readConfigDirectoryInfoWith, but gives it a reader that accepts only what openTrustedFile opens.
 * The reader answers false for a file it passes over, and the shared routine then goes on as it
 * does for a missing one. A refusal is logged and, on request, collected for the caller.
 */
#include "installcore/trusted_connection_files.h"

#include "foundation/connection_files.h"
#include "foundation/install_log.h"
#include "foundation/reached_file.h"
#include "foundation/regular_file.h"
#include "installcore/trusted_files.h"

namespace {

/// The file's content, or why it is passed over (empty for a missing file).
bool readTrusted(const char* serverRoot, const char* relativePath, std::string& content, std::string& refusal) {
    UniqueFd file = openTrustedFile(serverRoot, relativePath, refusal);
    if (!file) {
        return false;
    }
    if (int error = readAtMost(file.get(), CONF_FILE_LIMIT, content); error != 0) {
        refusal = unreadFile((std::string(serverRoot) + "/" + relativePath).c_str(), error, CONF_FILE_LIMIT);
        return false;
    }
    return true;
}

}  // namespace

void readTrustedConfigDirectoryInfo(const char* serverRoot, char** url, char** adminId, char** adminDomain,
                                    std::vector<std::string>* passedOver) {
    auto read = [passedOver](const char* root, const char* relativePath, std::string& content) {
        std::string refusal;
        if (readTrusted(root, relativePath, content, refusal)) {
            return true;
        }
        if (!refusal.empty()) {
            std::string line = "Connection file passed over as if missing: " + refusal;
            // The line contains a path, so it is passed as an argument: a percent sign in it must
            // not be taken for a format.
            setupLog(WARN, "Setup", "%s", line.c_str());
            if (passedOver) {
                passedOver->push_back(line);
            }
        }
        return false;
    };
    readConfigDirectoryInfoWith(read, serverRoot, url, adminId, adminDomain);
}
