#include "installcore/server_root_path.h"

#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

#include "foundation/path_names.h"

namespace {

/// The path with its links resolved when it exists; as it is otherwise.
std::string resolved(const std::string& path) {
    std::unique_ptr<char, decltype(&free)> real(realpath(path.c_str(), nullptr), &free);
    return real ? std::string(real.get()) : path;
}

}  // namespace

VRString canonicalServerRoot(const char* path, const char* base) {
    std::string text = path ? path : "";
    if (text.empty()) {
        return VRString();
    }
    if (text[0] != '/') {
        text = std::string(base ? base : "") + "/" + text;
    }
    // Component by component, so that a ".." after a link leaves the link's target.
    std::string result = "/";
    std::istringstream components(text);
    std::string component;
    while (std::getline(components, component, '/')) {
        if (component.empty() || component == ".") {
            continue;
        }
        if (component == "..") {
            result = resolved(dirName(result.c_str()).data());
        } else {
            result = resolved((result == "/" ? "" : result) + "/" + component);
        }
    }
    return VRString(result.c_str());
}
