#include "installcore/extraction_hooks.h"

#include <csignal>
#include <cstring>
#include <string>
#include <unistd.h>

#include "foundation/saturating_add.h"
#include "installcore/file_log.h"
#include "installcore/product.h"

int unzipRename = 0;
UnzipSignalHandler unzipSigHandler = nullptr;
const char* const EXTRACT_FLAGS = "xof";

namespace {

ScreenEnder screenEnder = nullptr;

void writeOut(const char* text) {
    ssize_t ignored = write(STDOUT_FILENO, text, strlen(text));
    (void)ignored;
}

}  // namespace

void setUnzipSigHandler(UnzipSignalHandler handler) {
    unzipSigHandler = handler;
}

void setExtractionScreenEnder(ScreenEnder ender) {
    screenEnder = ender;
}

void sigHandler(int signalNumber) {
    if (screenEnder) {
        screenEnder();
    }
    // Only async-signal-safe calls from here: the program was stopped anywhere.
    switch (signalNumber) {
    case SIGBUS:
        writeOut("Bus Error. Archive probably corrupt.\n");
        _exit(3);
    case SIGSEGV:
        writeOut("Segmentation violation. Archive probably corrupt.\n");
        _exit(3);
    default:
        writeOut("Interrupt. Extraction aborts.\n");
        _exit(80);
    }
}

int fileBegin(const char* path, void* userData, unsigned long crc32, long size) {
    auto* product = static_cast<Product*>(userData);
    InstallInfo* log = product && path ? product->fileLog() : nullptr;
    if (!log) {
        return 0;
    }
    std::string key = fileLogKey(path);
    if (crc32 == 0) {
        // A directory is in place by now; an empty file is recorded by fileEnd
        // once it is, so a member that fails leaves no record.
        if (key.back() == '/') {
            log->setValue(key.c_str(), "0");
        }
        return 0;
    }
    const char* recorded = log->getValue(key.c_str());
    // A link that the archive installed is compared as the link itself.
    return recorded && fileLogCrc(crc32) == recorded && product->installedFiles().hasSize(path, size) ? 1 : 0;
}

void fileEnd(const char* path, void* userData, unsigned long crc32, int renamed) {
    if (renamed) {
        unzipRename = 1;
    }
    InstallInfo* log = userData && path ? static_cast<Product*>(userData)->fileLog() : nullptr;
    if (log) {
        log->setValue(fileLogKey(path).c_str(), fileLogCrc(crc32).c_str());
    }
}

void unzipEnd(unsigned long totalBytes, void* userData) {
    if (auto* product = static_cast<Product*>(userData)) {
        product->setSizeKB(saturatingAdd(product->sizeKB(), (uint64_t{totalBytes} >> 10) + 1));
    }
}
