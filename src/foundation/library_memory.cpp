/*
 * Pairs allocation with release: the copies made here come from malloc or strdup, so freeString
 * can pass them straight to free.
 */
#include "foundation/library_memory.h"

#include <cstdlib>
#include <cstring>

void freeString(char* text) {
    free(text);
}

void* allocMemory(size_t size) {
    return malloc(size);
}

char* copyString(const char* text) {
    return text ? strdup(text) : nullptr;
}

char* copyText(std::string_view text) {
    char* copy = static_cast<char*>(allocMemory(text.size() + 1));
    if (copy) {
        memcpy(copy, text.data(), text.size());
        copy[text.size()] = '\0';
    }
    return copy;
}
