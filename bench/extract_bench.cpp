// Driver of extract_bench.sh: installs one archive into a server root as a
// component would be, or removes that component's files by its file log.
//   extract_bench install ARCHIVE SERVER_ROOT
//   extract_bench remove SERVER_ROOT
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "foundation/install_info.h"
#include "foundation/path_names.h"
#include "installcore/product.h"

namespace {

std::unique_ptr<Product> benchComponent(const char* archiveName) {
    auto info = std::make_unique<InstallInfo>();
    info->setValue("NickName", "bench");
    info->setValue("LogFile", "bench/bench.log");
    if (archiveName) {
        info->setValue("Archive", archiveName);
    }
    return std::make_unique<Product>(std::move(info));
}

int usage() {
    fprintf(stderr, "usage: extract_bench install ARCHIVE SERVER_ROOT | extract_bench remove SERVER_ROOT\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && strcmp(argv[1], "install") == 0) {
        VRString name = baseName(argv[2]);
        VRString source = dirName(argv[2]);
        auto component = benchComponent(name.data());
        InstallInfo answers;
        VRString message = component->install(argv[3], source.data(), &answers);
        if (message.data()) {
            fputs(message.data(), stderr);
            return 1;
        }
        return 0;
    }
    if (argc == 3 && strcmp(argv[1], "remove") == 0) {
        return benchComponent(nullptr)->removeFiles(argv[2]);
    }
    return usage();
}
