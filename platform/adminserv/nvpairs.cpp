/*
 * Keeps names and values in two parallel deques, with a map from each name to the index of its
 * first pair. addPair keeps the three in step, which findValue and findName rely on.
 */
#include "adminserv/nvpairs.h"

#include <new>

NVPairs::NVPairs(int) {}

NVPairs::~NVPairs() = default;

const char* NVPairs::findValue(const char* name) const {
    if (!name) {
        return nullptr;
    }
    auto first = firstOfName_.find(std::string_view(name));
    return first == firstOfName_.end() ? nullptr : values_[first->second].c_str();
}

bool NVPairs::addPair(const char* name, const char* value) {
    const size_t index = names_.size();
    try {
        names_.emplace_back(name ? name : "");
        values_.emplace_back(value ? value : "");
        // emplace leaves an existing key alone, so a repeated name still finds its first pair.
        firstOfName_.emplace(names_.back(), index);
    } catch (const std::bad_alloc&) {
        // Undoes a half-added pair, such as a name without its value. The map needs no undoing, as
        // its insertion comes last.
        names_.resize(index);
        values_.resize(index);
        return false;
    }
    return true;
}

const char* NVPairs::findName(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= names_.size()) {
        return nullptr;
    }
    return names_[static_cast<size_t>(index)].c_str();
}
