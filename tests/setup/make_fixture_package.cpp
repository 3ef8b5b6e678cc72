// Writes the fixture package below a directory: for the sample install and the benchmark.
#include <cstdio>

#include "fixture_package.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: %s DIRECTORY\n", argv[0]);
        return 2;
    }
    setupfixture::FixturePackage package(argv[1]);
    if (!package.error().empty()) {
        fprintf(stderr, "%s\n", package.error().c_str());
        return 1;
    }
    printf("%s\n", package.path().c_str());
    return 0;
}
