// Wipes memory that held a secret in a way the compiler cannot drop.
#pragma once

#include <cstddef>
#include <string.h>

inline void wipeSecret(void* memory, size_t size) {
    explicit_bzero(memory, size);
}
