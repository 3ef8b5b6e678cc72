/*
 * Judges paths purely as text, without looking at the disk. Member names and link targets are both
 * cut up by eachComponent, whose visitor stops the walk by returning false. A name is refused for
 * any ".." component, while a link target may begin with as many as its depth allows.
 */
#include "installcore/unzip_member_name.h"

namespace {

/// Calls visit with each component of path, "." and empty ones left out,
/// until it returns false; false when it did.
template <typename Visit>
bool eachComponent(std::string_view path, Visit visit) {
    size_t start = 0;
    // With <=, a trailing slash gives one last empty part, which is skipped: for "a/" start goes
    // 0, 2, 3 and the loop ends.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) {
            end = path.size();
        }
        std::string_view part = path.substr(start, end - start);
        if (!part.empty() && part != "." && !visit(part)) {
            return false;
        }
        start = end + 1;
    }
    return true;
}

}  // namespace

MemberPath checkMemberName(std::string_view name) {
    MemberPath path;
    if (!name.empty() && name.front() == '/') {
        path.verdict = MemberPath::Verdict::absolute;
        return path;
    }
    bool inside = eachComponent(name, [&path](std::string_view part) {
        if (part == "..") {
            return false;
        }
        std::string& component = path.components.emplace_back(part);
        for (char& c : component) {
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
                c = '_';
            }
        }
        return true;
    });
    // The components gathered before the ".." are dropped, so a refused name never leaves a usable
    // partial path.
    if (!inside) {
        path.verdict = MemberPath::Verdict::climbsOut;
        path.components.clear();
    } else if (path.components.empty()) {
        path.verdict = MemberPath::Verdict::empty;
    }
    return path;
}

// At depth 2, "../../lib/x" is accepted with two climbs, "../../../x" fails at the third, and
// "a/../b" fails because ".." follows a name.
bool linkStaysInside(std::string_view target, size_t depth) {
    if (target.empty() || target.front() == '/' || target.find('\0') != std::string_view::npos) {
        return false;
    }
    size_t climbs = 0;
    bool sawName = false;
    return eachComponent(target, [&](std::string_view part) {
        if (part != "..") {
            sawName = true;
            return true;
        }
        return !sawName && ++climbs <= depth;
    });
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
