// Parameter blocks: the name/value pairs the web server hands to its modules.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

typedef struct pblock pblock;

/// An empty block; sizeHint is the expected number of pairs.
pblock* INTpblock_create(int sizeHint);
/// Adds a copy of the pair; 0, or -1 when a text is NULL or memory ran out.
int INTpblock_nvinsert(const char* name, const char* value, pblock* block);
/// The value of the first pair of that name, or NULL; valid while the block lives.
char* INTpblock_findval(const char* name, const pblock* block);
void INTpblock_free(pblock* block);

/// Walks the pairs in insertion order: index from 0; 0 past the end.
int pblock_pair_at(const pblock* block, int index, const char** name, const char** value);

#ifdef __cplusplus
}
#endif
