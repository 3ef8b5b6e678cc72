// What a program wrote to its terminal: the full-screen enters and leaves in the bytes (for the
// terminal types whose full screen is the alternate screen, "screen" and "xterm"), and what a
// terminal emulator shows of them.
#pragma once

#include <string>

namespace dialogtest {

/// The enters and leaves in order: '+' for each enter, '-' for each leave.
std::string fullScreenChanges(const std::string& bytes);

/// The bytes after the last occurrence of the text; empty when the text is not there.
std::string bytesAfter(const std::string& bytes, const std::string& text);

/// The lines tmux shows (80x24, terminal type "screen"; with its history, wrapped lines joined,
/// one "\n" after each) once the bytes were written to its terminal and then, as a script
/// would go on, an empty line and the next line.
/// When the next line did not show within 20 seconds, what tmux showed last.
std::string shownInTmux(const std::string& bytes, const std::string& nextLine);

}  // namespace dialogtest
