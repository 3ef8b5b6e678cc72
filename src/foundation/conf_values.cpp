#include "foundation/conf_values.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "foundation/ascii.h"
#include "foundation/file_handles.h"
#include "foundation/library_memory.h"

namespace {

std::string_view rawValue(std::string_view rest, const char* delimiter) {
    size_t delimiterLength = delimiter ? strlen(delimiter) : 0;
    if (delimiterLength == 1) {
        if (!rest.empty() && rest.front() == delimiter[0]) {
            rest.remove_prefix(1);
        }
        return rest;
    }
    if (delimiterLength > 1) {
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
    if (!key || !path) {
        return nullptr;
    }
    UniqueFile file(fopen(path, "r"));
    if (!file.get()) {
        return nullptr;
    }
    const size_t keyLength = strlen(key);
    char* line = nullptr;
    size_t capacity = 0;
    char* value = nullptr;
    ssize_t length;
    while (!value && (length = getline(&line, &capacity, file.get())) >= 0) {
        std::string_view text(line, static_cast<size_t>(length));
        if (text.substr(0, keyLength) == std::string_view(key, keyLength)) {
            std::string_view found = trimmed(rawValue(text.substr(keyLength), delimiter));
            value = static_cast<char*>(allocMemory(found.size() + 1));
            if (!value) {
                break;
            }
            memcpy(value, found.data(), found.size());
            value[found.size()] = '\0';
        }
    }
    free(line);
    return value;
}

int readConfInt(const char* key, const char* delimiter, const char* path) {
    char* value = readConfValue(key, delimiter, path);
    if (!value) {
        return -1;
    }
    int number = static_cast<int>(strtol(value, nullptr, 10));
    freeString(value);
    return number;
}
