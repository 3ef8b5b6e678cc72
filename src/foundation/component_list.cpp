/*
 * Searches a text list of component names and adds to it without doubling a name. appendToList()
 * relies on listContainsName(), so a name counts as present under the same rules in both.
 */
#include "foundation/component_list.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "foundation/ascii.h"
#include "foundation/library_memory.h"

namespace {

// A set of characters, not a sequence: a comma or a blank alone separates, and runs of them make
// no empty items.
constexpr char ITEM_SEPARATORS[] = ", ";

}  // namespace

int listContainsName(const char* list, const char* name) {
    if (!list || !name) {
        return 0;
    }
    std::string_view rest(list);
    while (!rest.empty()) {
        size_t start = rest.find_first_not_of(ITEM_SEPARATORS);
        if (start == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(start);
        std::string_view item = rest.substr(0, rest.find_first_of(ITEM_SEPARATORS));
        rest.remove_prefix(item.size());
        // Without a "/" this is the whole item. "abc/1.2" is found as "abc" and as "abc/1.2", but
        // not as "abc/1".
        std::string_view unversioned = item.substr(0, item.find('/'));
        if (asciiEqualsIgnoreCase(unversioned, name) || asciiEqualsIgnoreCase(item, name)) {
            return 1;
        }
    }
    return 0;
}

char* appendToList(const char* list, const char* name) {
    if (!name) {
        return nullptr;
    }
    if (!list || !*list) {
        return copyText(name);
    }
    if (listContainsName(list, name)) {
        return copyText(list);
    }
    return copyText(std::string(list) + "," + name);
}
