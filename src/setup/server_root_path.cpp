/*
 * Builds the absolute path from the text alone, without asking the file system: with base "/opt",
 * "./srv//a/" becomes "/opt/srv/a", and "/." becomes "/". A null or empty path gives an empty
 * result.
 */
#include "setup/server_root_path.h"

#include <sstream>
#include <string>

VRString absoluteServerRoot(const char* path, const char* base) {
    std::string text = path ? path : "";
    if (text.empty()) {
        return VRString();
    }
    if (text[0] != '/') {
        text = std::string(base ? base : "") + "/" + text;
    }
    std::string result;
    std::istringstream components(text);
    std::string component;
    while (std::getline(components, component, '/')) {
        if (!component.empty() && component != ".") {
            result += "/" + component;
        }
    }
    return VRString(result.empty() ? "/" : result.c_str());
}
