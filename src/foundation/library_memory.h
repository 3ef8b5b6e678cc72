// Memory of the texts that the library's C-level functions hand out.
#pragma once

#include <cstddef>
#include <string_view>

extern "C" {
/// Frees a text allocated by the library; NULL is allowed.
void freeString(char* text);
}

/// Memory that freeString can free; NULL when none is left.
void* allocMemory(size_t size);
/// A new copy that freeString can free; NULL for NULL or when memory runs out.
char* copyString(const char* text);
/// A new NUL-terminated copy of the bytes that freeString can free; NULL when memory runs out.
char* copyText(std::string_view text);
