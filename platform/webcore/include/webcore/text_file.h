// Whole-file reads and replacements shared by the server's configuration stores.
#pragma once

#include <string>
#include <vector>

namespace webcore {

enum class ReadResult { Read, Missing, Failed };

/// Reads the whole file into text. Only a regular file is read: anything else
/// (a FIFO, a device, a directory) fails with errno EINVAL before anything waits on it.
ReadResult readTextFile(const std::string& path, std::string& text);

/// Replaces the file as a whole (temporary file, flush, rename): readers see
/// the old or the new content. A new file gets mode 0644, an existing one
/// keeps its mode. false (errno set) on failure, with the old file in place.
bool replaceTextFile(const std::string& path, const std::string& text);

/// The lines of text without their line breaks; a final line break ends the last line.
std::vector<std::string> splitLines(const std::string& text);

}  // namespace webcore
