/*
 * Passes the server's heap calls on to the C heap.
 */
#include "webcore/heap.h"

#include <cstdlib>

extern "C" {

void* INTsystem_malloc(size_t size) {
    // Size 0 asks for one byte, so NULL means memory ran out.
    return std::malloc(size == 0 ? 1 : size);
}

void INTsystem_free(void* pointer) {
    std::free(pointer);
}

}  // extern "C"
