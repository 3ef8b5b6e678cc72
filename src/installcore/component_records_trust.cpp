#include "installcore/component_records_trust.h"

#include <cerrno>

#include "installcore/file_names.h"
#include "installcore/product.h"
#include "installcore/trusted_files.h"

std::string recordsOthersCouldChange(const char* serverRoot, const Product& component) {
    for (const char* key : {"InfFile", "LogFile"}) {
        const char* name = component.get(key);
        std::string refusal;
        if (name && *name && !openTrustedFile(serverRoot, std::string(SETUP_DIR) + "/" + name, refusal) &&
            errno == EPERM) {
            return refusal;
        }
    }
    return std::string();
}
