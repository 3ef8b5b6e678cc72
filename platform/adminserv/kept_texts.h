// Texts handed to callers that keep them for the life of the process.
#pragma once

#include <string>

namespace adminserv {

/// A copy of text that stays valid until the process ends.
char* keepForProcess(const std::string& text);

}  // namespace adminserv
