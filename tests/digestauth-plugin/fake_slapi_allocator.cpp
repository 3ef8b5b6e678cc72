// The directory server's allocator over the C library's, for programs that link
// the plug-in's code without the server.
#include <cstdlib>
#include <cstring>

#include <slapi-plugin.h>

char* slapi_ch_malloc(unsigned long size) {
    void* memory = std::malloc(size > 0 ? size : 1);
    if (memory == nullptr) {
        std::abort();
    }
    return static_cast<char*>(memory);
}

char* slapi_ch_calloc(unsigned long count, unsigned long size) {
    void* memory = std::calloc(count > 0 ? count : 1, size > 0 ? size : 1);
    if (memory == nullptr) {
        std::abort();
    }
    return static_cast<char*>(memory);
}

char* slapi_ch_strdup(const char* text) {
    char* copy = slapi_ch_malloc(std::strlen(text) + 1);
    std::strcpy(copy, text);
    return copy;
}

void slapi_ch_free(void** memory) {
    if (memory != nullptr) {
        std::free(*memory);
        *memory = nullptr;
    }
}
