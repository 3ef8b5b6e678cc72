// The texts the foundation's calls hand back, as strings to compare.
#pragma once

#include <string>

#include "foundation/library_memory.h"
#include "foundation/vr_string.h"

namespace foundationtest {

/// The text of s; "" when it holds none.
inline std::string text(const VRString& s) {
    return s.data() ? s.data() : "";
}

/// The text of a string the library allocated, "(null)" for none; frees it.
inline std::string taken(char* s) {
    std::string result = s ? s : "(null)";
    freeString(s);
    return result;
}

}  // namespace foundationtest
