// Feeds arbitrary bytes to the member-name and link-target checks of the
// extractor and holds their verdicts to what they promise. Input: one byte
// giving the depth of a link below the target (modulo 16), then the text,
// checked both as a member name and as a link target.
#include "installcore/unzip_member_name.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

void require(bool promise) {
    if (!promise) {
        __builtin_trap();
    }
}

/// Every part of the path between slashes, empty ones included.
std::vector<std::string_view> parts(std::string_view path) {
    std::vector<std::string_view> found;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) {
            end = path.size();
        }
        found.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return found;
}

bool climbs(std::string_view path) {
    std::vector<std::string_view> found = parts(path);
    return std::find(found.begin(), found.end(), "..") != found.end();
}

void checkName(std::string_view name) {
    using V = MemberPath::Verdict;
    MemberPath path = checkMemberName(name);
    require((path.verdict == V::absolute) == (!name.empty() && name.front() == '/'));
    require(path.verdict == V::absolute || (path.verdict == V::climbsOut) == climbs(name));
    require((path.verdict == V::ok) == !path.components.empty());
    for (const std::string& component : path.components) {
        require(!component.empty() && component != "." && component != "..");
        for (char c : component) {
            require(c != '/' && static_cast<unsigned char>(c) >= 0x20 && c != 0x7F);
        }
    }
    if (path.verdict == V::ok) {
        // The joined path is a name of its own that splits into the same components.
        std::string joined = joinComponents(path.components, path.components.size());
        MemberPath again = checkMemberName(joined);
        require(again.verdict == V::ok && again.components == path.components);
    }
}

/// An accepted link, resolved by its text alone from `depth` directories
/// below the target, never climbs above the target.
void checkLink(std::string_view target, size_t depth) {
    if (!linkStaysInside(target, depth)) {
        return;
    }
    require(!target.empty() && target.front() != '/' && target.find('\0') == std::string_view::npos);
    size_t level = depth;
    bool sawName = false;
    for (std::string_view part : parts(target)) {
        if (part == "..") {
            require(!sawName && level > 0);
            --level;
        } else if (!part.empty() && part != ".") {
            sawName = true;
            ++level;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    checkName(text);
    checkLink(text, data[0] % 16);
    return 0;
}
