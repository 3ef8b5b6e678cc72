// Property lists: a named set of values built from a parameter block.
#pragma once

#include "webcore/pblock.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct PListStruct* PList_t;

/// A list holding copies of the block's pairs; the first two arguments are unused (pass 0).
PList_t param_Add_PBlock(int unused1, int unused2, const pblock* block);
/// The value of that name, or NULL; valid while the list lives.
const char* PListFindValue(PList_t list, const char* name);
void PListDestroy(PList_t list);

#ifdef __cplusplus
}
#endif
