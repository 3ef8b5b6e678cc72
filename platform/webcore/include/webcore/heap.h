// The server heap.
#pragma once

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

// Size 0 also yields a block; release it with INTsystem_free.
void* INTsystem_malloc(size_t size);
void INTsystem_free(void* pointer);

#ifdef __cplusplus
}
#endif
