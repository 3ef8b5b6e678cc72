// The extractor's command line: the two argument vectors the installer uses.
#pragma once

#include <optional>
#include <string>

struct UnzipCommand {
    enum class Action { extract, list };
    Action action = Action::extract;
    std::string archive;
    std::string targetDirectory;  ///< extraction only
};

/// Accepts "-o -qq ARCHIVE -d TARGET" (extract every member, replacing
/// existing files, printing only problems) and "-l ARCHIVE" (list); options
/// may come in any order, argv[0] is the program name. Anything else: nothing.
std::optional<UnzipCommand> parseUnzipArguments(int argc, const char* const* argv);
