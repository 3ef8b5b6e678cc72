/*
 * Reads the names of a virtual server's search collections into a C array.
 * grab_collectionInfo_fromxml walks the SEARCH elements and their SEARCHCOLLECTION children and
 * copies each name into a NameList, whose array then passes to the caller. Running out of memory
 * at any point drops the whole list, so no shortened list is returned.
 */
#include "webadmin-native/search_config.h"

#include <cstdlib>
#include <cstring>

#include "adminserv/strlist.h"

namespace {

constexpr int LIST_STEP = 12;

/// The list of texts being built, with room for capacity entries.
struct NameList {
    // The first count entries are owned copies. There is no terminator while the list is being
    // built, so release() goes by count.
    char** names = nullptr;
    int count = 0;
    int capacity = 0;

    /// Makes room for one more entry; false when memory ran out.
    bool reserve(int step) {
        if (count < capacity) {
            return true;
        }
        char** grown = grow_strlist(names, capacity + step);
        if (!grown) {
            return false;
        }
        // names changes only after a successful call, so on failure release() still has the
        // earlier pointer.
        names = grown;
        capacity += step;
        return true;
    }

    /// new_strlist and grow_strlist allocate the list from the C heap.
    void release() {
        for (int i = 0; i < count; ++i) {
            free(names[i]);
        }
        free(names);
        names = nullptr;
    }
};

}  // namespace

char** grab_collectionInfo_fromxml() {
    DOM_Node vs = getVSNode();
    if (vs.isNull()) {
        return nullptr;
    }
    NameList list;
    list.names = new_strlist(LIST_STEP);
    if (!list.names) {
        return nullptr;
    }
    list.capacity = LIST_STEP;
    for (const xercesc::DOMElement* search : srchutil::childElements(vs.element(), "SEARCH")) {
        for (const xercesc::DOMElement* collection : srchutil::childElements(search, "SEARCHCOLLECTION")) {
            // A failed reserve skips strdup, so one test covers both failures.
            char* name = list.reserve(LIST_STEP) ? strdup(srchutil::attributeOf(collection, "name").c_str()) : nullptr;
            if (!name) {
                list.release();
                return nullptr;
            }
            list.names[list.count++] = name;
        }
    }
    // The terminator needs a slot too: 12 names fill the first 12 entries, and this grows the list
    // to 13.
    if (!list.reserve(1)) {
        list.release();
        return nullptr;
    }
    list.names[list.count] = nullptr;
    return list.names;
}

void freeCollectionList(char** list) {
    // The walk relies on the terminating NULL, and free accepts a NULL list.
    for (char** name = list; name && *name; ++name) {
        free(*name);
    }
    free(list);
}
