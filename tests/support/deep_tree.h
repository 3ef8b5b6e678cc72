// A chain of directories deeper than any path can name, for walks that must not recurse per level.
#pragma once

#include <string>
#include <sys/types.h>

namespace testsupport {

/// Makes levels directories "d" below top, one in the other, each holding a
/// file "f"; the deepest also holds "fileLink" and "dirLink", links to a file
/// "file" in outside and to outside itself. False when something could not be made.
bool makeDeepTree(const std::string& top, int levels, const std::string& outside);

/// How many of the chain's directories and entries uid does not own, and the
/// first of them as "<level>/<name>"; empty when uid owns them all.
std::string notOwnedBy(const std::string& top, int levels, uid_t uid);

/// Removes the chain below top from its deepest level up (its paths are too
/// long for a removal by path).
void removeDeepTree(const std::string& top);

}  // namespace testsupport
