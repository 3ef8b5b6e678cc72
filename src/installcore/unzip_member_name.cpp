#include "installcore/unzip_member_name.h"

namespace {

std::vector<std::string_view> splitPath(std::string_view path) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) {
            end = path.size();
        }
        std::string_view part = path.substr(start, end - start);
        if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    return parts;
}

}  // namespace

MemberPath checkMemberName(std::string_view name) {
    MemberPath path;
    if (!name.empty() && name.front() == '/') {
        path.verdict = MemberPath::Verdict::absolute;
        return path;
    }
    for (std::string_view part : splitPath(name)) {
        if (part == "..") {
            path.verdict = MemberPath::Verdict::climbsOut;
            path.components.clear();
            return path;
        }
        std::string component(part);
        for (char& c : component) {
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
                c = '_';
            }
        }
        path.components.push_back(std::move(component));
    }
    if (path.components.empty()) {
        path.verdict = MemberPath::Verdict::empty;
    }
    return path;
}

bool linkStaysInside(std::string_view target, size_t depth) {
    if (target.empty() || target.front() == '/' || target.find('\0') != std::string_view::npos) {
        return false;
    }
    size_t climbs = 0;
    bool sawName = false;
    for (std::string_view part : splitPath(target)) {
        if (part != "..") {
            sawName = true;
        } else if (sawName || ++climbs > depth) {
            return false;
        }
    }
    return true;
}

std::string joinComponents(const std::vector<std::string>& components, size_t count) {
    std::string joined;
    for (size_t i = 0; i < count && i < components.size(); ++i) {
        if (i > 0) {
            joined += '/';
        }
        joined += components[i];
    }
    return joined;
}
