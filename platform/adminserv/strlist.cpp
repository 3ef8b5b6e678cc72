/*
 * Allocates, resizes and frees arrays of char pointers on the C heap. The strings the slots point
 * to stay the caller's to free.
 */
#include "adminserv/strlist.h"

#include <cstdint>
#include <cstdlib>

namespace {

bool sizeFor(int count, size_t& bytes) {
    // Dividing the limit avoids a multiplication that could wrap to a small size.
    if (count < 0 || static_cast<size_t>(count) > SIZE_MAX / sizeof(char*)) {
        return false;
    }
    // An empty list still asks for one slot, so realloc is not handed size 0.
    bytes = (count == 0 ? 1 : static_cast<size_t>(count)) * sizeof(char*);
    return true;
}

}  // namespace

extern "C" {

char** new_strlist(int count) {
    size_t bytes;
    return sizeFor(count, bytes) ? static_cast<char**>(calloc(1, bytes)) : nullptr;
}

char** grow_strlist(char** list, int count) {
    size_t bytes;
    // On NULL the old list is still allocated and still the caller's; slots added by growth are
    // uninitialized.
    return sizeFor(count, bytes) ? static_cast<char**>(realloc(list, bytes)) : nullptr;
}

void free_strlist(char** list) {
    free(list);
}

}  // extern "C"
