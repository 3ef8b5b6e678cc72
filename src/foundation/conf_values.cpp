/*
 * Looks up single values in line-oriented configuration text. readConfValue() loads the file and
 * confValueIn() searches it: takeLine() cuts off one line at a time, rawValue() applies the
 * delimiter to what follows the key, and trimmed() removes the white space around the result.
 */
#include "foundation/conf_values.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/ascii.h"
#include "foundation/library_memory.h"
#include "foundation/regular_file.h"

namespace {

std::string_view rawValue(std::string_view rest, const char* delimiter) {
    size_t delimiterLength = delimiter ? strlen(delimiter) : 0;
    if (delimiterLength == 1) {
        // Only one delimiter is dropped: with ":" the rest "::x" gives ":x".
        if (!rest.empty() && rest.front() == delimiter[0]) {
            rest.remove_prefix(1);
        }
        return rest;
    }
    if (delimiterLength > 1) {
        // With the delimiter ": " the rest ": abc def" gives "abc", as each of the two characters
        // separates.
        size_t start = rest.find_first_not_of(delimiter);
        if (start != std::string_view::npos) {
            rest.remove_prefix(start);
            return rest.substr(0, rest.find_first_of(delimiter));
        }
    }
    return rest;
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isAsciiSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isAsciiSpace(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

}  // namespace

char* readConfValue(const char* key, const char* delimiter, const char* path) {
    std::string text;
    if (!key || !path || readRegularFileError(path, CONF_FILE_LIMIT, text) != 0) {
        return nullptr;
    }
    return confValueIn(text, key, delimiter);
}

char* confValueIn(std::string_view text, const char* key, const char* delimiter) {
    if (!key) {
        return nullptr;
    }
    const std::string_view wanted(key);
    while (!text.empty()) {
        std::string_view line = takeLine(text);
        // Just the beginning is compared, so the key "port" also matches a line "portal". The
        // first match decides, even when its value is empty.
        if (line.substr(0, wanted.size()) == wanted) {
            std::string_view found = trimmed(rawValue(line.substr(wanted.size()), delimiter));
            char* value = static_cast<char*>(allocMemory(found.size() + 1));
            if (value) {
                memcpy(value, found.data(), found.size());
                value[found.size()] = '\0';
            }
            return value;
        }
    }
    return nullptr;
}

std::string_view takeLine(std::string_view& text) {
    size_t end = text.find('\n');
    // Keeping the line break makes even an empty line one character long, so loops over takeLine()
    // always advance.
    std::string_view line = text.substr(0, end == std::string_view::npos ? text.size() : end + 1);
    text.remove_prefix(line.size());
    return line;
}

int readConfInt(const char* key, const char* delimiter, const char* path) {
    char* value = readConfValue(key, delimiter, path);
    if (!value) {
        return -1;
    }
    // strtol() stops at the first character that is no digit: "80x" reads as 80, and a value
    // without a leading number as 0, not -1.
    int number = static_cast<int>(strtol(value, nullptr, 10));
    freeString(value);
    return number;
}
