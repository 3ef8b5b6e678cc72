/*
 * Walks up a DN from its parent to the topmost ancestor.
 */
#include "dn_ancestors.h"

#include <slapi-plugin.h>

DnAncestors::DnAncestors(const char* dn) {
    for (const char* parent = slapi_dn_find_parent(dn); parent != nullptr && parent[0] != '\0';
         parent = slapi_dn_find_parent(parent)) {
        // 32 levels have 31 ancestors and fill the array; a 32nd ancestor empties the list.
        if (count_ == kMaxDnLevels - 1) {
            withinBound_ = false;
            count_ = 0;
            return;
        }
        ancestors_[count_++] = parent;
    }
}
