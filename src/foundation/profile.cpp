/*
 * Reads and writes single values of a key=value file, where the section "General" stands for the
 * top level. Each call loads the file into a fresh InstallInfo, so nothing is cached between
 * calls; a write changes that copy and saves the whole document back to the path.
 */
#include "foundation/profile.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "foundation/install_info.h"

namespace {

std::unique_ptr<InstallInfo> readProfile(const char* path) {
    auto document = std::make_unique<InstallInfo>();
    document->setMode(INF_MODE_EQUALS);
    document->load(path);
    return document;
}

/// The value of key in section, or NULL; `general` decides which spellings name the top level.
const char* lookUp(InstallInfo& document, const char* section, const char* key, bool anyCaseGeneral) {
    // For the section "general", getProfileInt reads the top level, while getProfileString looks
    // for a section of that name.
    bool topLevel = section && (anyCaseGeneral ? asciiEqualsIgnoreCase(section, "General") : !strcmp(section, "General"));
    if (topLevel) {
        return document.getValue(key);
    }
    std::unique_ptr<InstallInfo> view(document.section(section));
    return view ? view->getValue(key) : nullptr;
}

}  // namespace

char* getProfileString(const char* section, const char* key, const char* defaultValue, const char* path) {
    auto document = readProfile(path);
    const char* value = document->isEmpty() ? nullptr : lookUp(*document, section, key, false);
    if (!value) {
        value = defaultValue;
    }
    // The document is destroyed on return, so the caller gets a copy of its own, also of the
    // default, to be released with free.
    return value ? strdup(value) : nullptr;
}

int getProfileInt(const char* section, const char* key, int defaultValue, const char* path) {
    auto document = readProfile(path);
    const char* value = lookUp(*document, section, key, true);
    // strtol stops at the first character that does not fit: "80x" gives 80, and a text without a
    // number gives 0, not the default.
    return value ? static_cast<int>(strtol(value, nullptr, 10)) : defaultValue;
}

int writeProfileString(const char* section, const char* key, const char* value, const char* path) {
    if (!section || !key || !value || !path) {
        return 0;
    }
    auto document = readProfile(path);
    if (asciiEqualsIgnoreCase(section, "General")) {
        document->setValue(key, value);
    } else {
        document->setSectionValue(section, key, value);
    }
    return document->save(path) == 0 ? 1 : 0;
}

int writeProfileInt(const char* section, const char* key, int value, const char* path) {
    // The longest 32-bit value, "-2147483648", takes 11 characters and a NUL.
    char text[16];
    snprintf(text, sizeof text, "%d", value);
    return writeProfileString(section, key, text, path);
}
