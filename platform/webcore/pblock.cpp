/*
 * Stores name/value pairs in insertion order and finds them by a linear scan. Duplicate names are
 * kept: a lookup returns the earliest, while walking by index shows them all. Texts handed out
 * point into the block's own strings, so they end with the block.
 */
#include "webcore/pblock.h"

#include <deque>
#include <new>
#include <string>
#include <utility>

// A deque keeps every value where it is while pairs are added.
struct pblock {
    std::deque<std::pair<std::string, std::string>> pairs;
};

extern "C" {

pblock* INTpblock_create(int) {
    return new (std::nothrow) pblock;
}

int INTpblock_nvinsert(const char* name, const char* value, pblock* block) {
    if (!name || !value || !block) {
        return -1;
    }
    try {
        // The strings copy both texts. If memory runs out the deque is left as it was, and the
        // catch keeps the exception from reaching C callers.
        block->pairs.emplace_back(name, value);
    } catch (const std::bad_alloc&) {
        return -1;
    }
    return 0;
}

char* INTpblock_findval(const char* name, const pblock* block) {
    if (!name || !block) {
        return nullptr;
    }
    for (const auto& pair : block->pairs) {
        if (pair.first == name) {
            // The cast serves the C signature; the text still belongs to the block.
            return const_cast<char*>(pair.second.c_str());
        }
    }
    return nullptr;
}

void INTpblock_free(pblock* block) {
    delete block;
}

int pblock_pair_at(const pblock* block, int index, const char** name, const char** value) {
    // Returning 0 past the end lets callers loop from index 0 without asking for a count; name and
    // value are then left unset.
    if (!block || index < 0 || static_cast<size_t>(index) >= block->pairs.size()) {
        return 0;
    }
    const auto& pair = block->pairs[static_cast<size_t>(index)];
    *name = pair.first.c_str();
    *value = pair.second.c_str();
    return 1;
}

}  // extern "C"
