// Shell commands and the characters that would change what one does.
#pragma once

#include <string>

/// The characters a shell treats specially, and "/".
inline constexpr char SHELL_METACHARACTERS[] = "/ &;`'\"|*!?~<>^()[]{}$\\";

extern "C" {
/// Runs the command through the shell; its wait status.
int runCommand(const char* command);
/// 1 when the text holds a shell metacharacter, else 0 (also for NULL).
int httpconf_has_metachars(const char* text);
}

/// The text as one single-quoted shell word, whatever it holds.
std::string shellQuote(const std::string& text);
