// Collects what the plug-in writes to the server's error log, as "<degree> <line>".
#pragma once

#include <string>
#include <vector>

namespace loadbaltest {

inline std::vector<std::string> logLines;

/// An error-log hook that appends to logLines.
inline void captureLog(int degree, const char* line, void*) {
    logLines.push_back(std::to_string(degree) + " " + line);
}

}  // namespace loadbaltest
