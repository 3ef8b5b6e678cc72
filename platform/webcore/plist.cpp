/*
 * Copies a parameter block into a sorted map, so later lookups need no scan and do not depend on
 * the block staying alive. Walking the block in insertion order decides which duplicate is kept.
 */
#include "webcore/plist.h"

#include <map>
#include <new>
#include <string>

struct PListStruct {
    std::map<std::string, std::string> values;
};

extern "C" {

PList_t param_Add_PBlock(int, int, const pblock* block) {
    if (!block) {
        return nullptr;
    }
    try {
        auto* list = new PListStruct;
        const char* name;
        const char* value;
        // Index by index until pblock_pair_at returns 0; an empty block gives an empty list, not
        // NULL.
        for (int i = 0; pblock_pair_at(block, i, &name, &value); ++i) {
            list->values.emplace(name, value);  // the first pair of a name wins, as in the block
        }
        return list;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

const char* PListFindValue(PList_t list, const char* name) {
    if (!list || !name) {
        return nullptr;
    }
    auto found = list->values.find(name);
    // Points into the list's own string, so the caller must not free it.
    return found == list->values.end() ? nullptr : found->second.c_str();
}

void PListDestroy(PList_t list) {
    delete list;
}

}  // extern "C"
