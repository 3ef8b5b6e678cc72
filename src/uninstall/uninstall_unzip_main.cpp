// uninstall extracts and lists no archive: the installer core's extractor entry does nothing.
#include "installcore/unzip_hooks.h"

int unzipMain(int, char**, UnzipHooks*) {
    return 0;
}
