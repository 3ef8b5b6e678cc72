// Whole-file reads and replacements shared by the server's configuration stores.
// The files live in directories that the servers' user may change: the
// directory is reached without following that user's links, the file is
// opened there without following a link, and the replacement is made and
// renamed there.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/file_replacement.h"
#include "foundation/reached_directory.h"

namespace webcore {

enum class ReadResult { Read, Missing, Failed };

/// A file as its read found it: its directory, reached then and held open, its name
/// there, and the ownership its replacement keeps (none when the file was missing).
struct FoundFile {
    ReachedName place;
    FileOwnership ownership;
};

/// Reads the whole file into text, at most limit bytes of it. Only a regular file is
/// read: anything else (a FIFO, a device, a directory) fails with errno EINVAL before
/// anything waits on it, a link at the file or another user's on its way with ELOOP,
/// a file of more than limit bytes with EFBIG. With found, fills in where and how the
/// file was found, for its replacement.
ReadResult readTextFile(const std::string& path, size_t limit, std::string& text, FoundFile* found = nullptr);

/// Replaces the file its read found as a whole (temporary file, flush, rename in the
/// directory that read reached, never by path again): readers see the old or the new
/// content. The new file gets the ownership (owner, group, permission bits without
/// set-ID bits) of the file it replaces, as its read found it; a new file is the
/// process's with mode 0644. false (errno set) on failure, with the old file in place.
bool replaceTextFile(const FoundFile& found, const std::string& text);

/// The lines of text without their line breaks; a final line break ends the last line.
std::vector<std::string> splitLines(const std::string& text);
/// The same lines, viewed in text.
std::vector<std::string_view> lineViews(const std::string& text);

}  // namespace webcore
