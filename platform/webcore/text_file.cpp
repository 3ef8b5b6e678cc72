/*
 * Reads a text file up to a size limit, splits text into lines and replaces a file found earlier.
 * A read records in a FoundFile where the file was and who owns it, and replaceTextFile needs that
 * record to put the new text in the same place. Failures leave their code in errno.
 */
#include "webcore/text_file.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/reached_directory.h"
#include "foundation/reached_file.h"

namespace webcore {

namespace {

bool writeAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        // A signal came before a byte was written, so the same piece is tried again.
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

ReadResult readTextFile(const std::string& path, size_t limit, std::string& text, FoundFile* found) {
    FoundFile local;
    FoundFile& file = found ? *found : local;
    // A reused record must not keep the ownership of an earlier file when this read fails.
    file = FoundFile();
    struct stat status;
    int error = readReachedFile(path, limit, text, status, file.place);
    if (error != 0) {
        errno = error;
        return error == ENOENT ? ReadResult::Missing : ReadResult::Failed;
    }
    file.ownership = ownershipOf(status);
    return ReadResult::Read;
}

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    for (std::string_view line : lineViews(text)) {
        lines.emplace_back(line);
    }
    return lines;
}

// The views point into text, which must outlive them unchanged. "a\n\nb\n" gives "a", "" and "b":
// a final newline adds no empty line.
std::vector<std::string_view> lineViews(const std::string& text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        lines.push_back(std::string_view(text).substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

bool replaceTextFile(const FoundFile& found, const std::string& text) {
    if (!found.place.directory) {
        errno = ENOENT;
        return false;
    }
    FileReplacement replacement(found.place.directory.get(), found.place.name);
    int error =
        replacement.fd() < 0 ? errno : writeAll(replacement.fd(), text) ? replacement.commit(found.ownership) : errno;
    errno = error;
    return error == 0;
}

}  // namespace webcore
