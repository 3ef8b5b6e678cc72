#include "foundation/config_lines.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/ascii.h"
#include "foundation/atomic_file.h"
#include "foundation/conf_values.h"
#include "foundation/regular_file.h"

namespace {

struct Replacement {
    const char* prefix;
    const char* line;
    bool used;
};

/// The first replacement whose prefix begins the line, NULL when none does.
Replacement* matchingReplacement(const char* line, std::vector<Replacement>& replacements) {
    for (Replacement& replacement : replacements) {
        if (asciiCaseCompareN(line, replacement.prefix, strlen(replacement.prefix)) == 0) {
            return &replacement;
        }
    }
    return nullptr;
}

/// The file's lines with the replacements made, or an error result; reached: where it was read.
int rewrittenContent(std::vector<Replacement>& replacements, const char* path, std::string& content,
                     ReachedName& reached) {
    std::string existing;
    int error = readRegularFileReached(path, CONF_FILE_LIMIT, existing, reached);
    if ((error != 0 && error != ENOENT) || !reached.directory) {
        return error == ENOENT ? REPLACE_LINES_UNWRITABLE : REPLACE_LINES_UNREADABLE;
    }
    std::string_view rest(existing);
    while (!rest.empty()) {
        std::string_view line = takeLine(rest);
        if (Replacement* match = matchingReplacement(std::string(line).c_str(), replacements)) {
            content.append(match->line).append("\n");
            match->used = true;
        } else {
            content.append(line);
        }
    }
    bool newLineNeeded = !content.empty() && content.back() != '\n';
    for (const Replacement& replacement : replacements) {
        if (!replacement.used) {
            // A last line without its line break must not run into the appended ones.
            if (newLineNeeded) {
                content += '\n';
                newLineNeeded = false;
            }
            content.append(replacement.line).append("\n");
        }
    }
    return REPLACE_LINES_DONE;
}

}  // namespace

int replaceConfigLines(const char* const* prefixes, const char* const* newLines, const char* path) {
    if (!prefixes || !newLines || !path) {
        return REPLACE_LINES_UNWRITABLE;
    }
    try {
        std::vector<Replacement> replacements;
        for (int i = 0; prefixes[i] && newLines[i]; ++i) {
            // A line break would slip further lines into the file.
            if (strpbrk(newLines[i], "\r\n")) {
                return REPLACE_LINES_UNWRITABLE;
            }
            replacements.push_back(Replacement{prefixes[i], newLines[i], false});
        }
        std::string content;
        ReachedName reached;
        int result = rewrittenContent(replacements, path, content, reached);
        if (result != REPLACE_LINES_DONE) {
            return result;
        }
        // Replaced in the directory the read reached, not reached by the path again.
        AtomicFile file(reached.directory.get(), reached.name);
        if (!file.stream() || fwrite(content.data(), 1, content.size(), file.stream()) != content.size() ||
            file.commit() != 0) {
            return REPLACE_LINES_UNWRITABLE;
        }
        return REPLACE_LINES_DONE;
    } catch (const std::bad_alloc&) {
        return REPLACE_LINES_NO_MEMORY;
    }
}
