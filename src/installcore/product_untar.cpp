// The tar variant of extraction: the tar program run in the target directory.
#include <string>
#include <vector>

#include "installcore/product.h"
#include "installcore/program_spawn.h"

VRString Product::untarArchive(const char* target, const char* archive, const char* tarProgram, const char* flags,
                               const char* extra) {
    std::vector<std::string> arguments = {tarProgram, flags ? flags : "", archive};
    if (extra && *extra) {
        arguments.push_back(extra);
    }
    return spawnInDirectory(target, arguments) == 0 ? VRString() : VRString("Error untarring archive");
}
