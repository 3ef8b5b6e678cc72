// Checks of member names and link targets, made before anything touches the disk.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

struct MemberPath {
    enum class Verdict {
        ok,
        empty,      ///< nothing but "." components: the target directory itself
        absolute,   ///< starts with "/"
        climbsOut,  ///< has a ".." component
    };
    Verdict verdict = Verdict::ok;
    std::vector<std::string> components;  ///< without "." and empty components
};

/// Splits a member name into the components of its path below the target.
/// Control characters become "_"; ".." is refused, never resolved.
MemberPath checkMemberName(std::string_view name);

/// Whether a symbolic link `depth` directories below the target, pointing to
/// `target`, stays inside the target. Only relative targets of the form
/// "../../name/name" whose ".." do not climb past the top are accepted: a ".."
/// after a name would be resolved through whatever that name is on disk.
bool linkStaysInside(std::string_view target, size_t depth);

/// The components joined with "/".
std::string joinComponents(const std::vector<std::string>& components, size_t count);
