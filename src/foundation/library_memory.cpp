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
