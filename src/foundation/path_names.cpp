/*
 * Splits paths purely as text, without asking whether they exist, and unifies separators; only
 * currentDirectory asks the system.
 */
#include "foundation/path_names.h"

#include <cstdlib>
#include <cstring>
#include <string_view>
#include <unistd.h>

VRString dirName(const char* path) {
    std::string_view text = path ? path : "";
    if (text.empty() || text == "." || text == "..") {
        return VRString(".");
    }
    if (text == "/") {
        return VRString("/");
    }
    // Without this, "/usr/lib/" would give "/usr/lib" instead of "/usr".
    if (text.back() == '/') {
        text.remove_suffix(1);
    }
    size_t slash = text.rfind('/');
    if (slash == std::string_view::npos) {
        return VRString(".");
    }
    // The slash found is the root itself and must stay: "/usr" gives "/".
    if (slash == 0) {
        return VRString("/");
    }
    return VRString(text.data(), static_cast<int>(slash));
}

VRString baseName(const char* path) {
    if (!path) {
        return VRString();
    }
    const char* slash = strrchr(path, '/');
    return VRString(slash ? slash + 1 : path);
}

int convertPathSeparators(const char* text, char* output, size_t size, int toBackslash) {
    if (!text) {
        return 0;
    }
    if (!output || size == 0) {
        return 1;
    }
    char separator = toBackslash ? '\\' : '/';
    size_t i = 0;
    // One byte stays reserved for the NUL: a size of 4 copies at most three characters.
    for (; text[i] && i + 1 < size; ++i) {
        output[i] = (text[i] == '/' || text[i] == '\\') ? separator : text[i];
    }
    output[i] = '\0';
    return 1;
}

VRString currentDirectory() {
    // With a null buffer getcwd allocates the text itself, so it is freed here once result has
    // been built.
    char* directory = getcwd(nullptr, 0);
    VRString result(directory);
    free(directory);
    return result;
}
