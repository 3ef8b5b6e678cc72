#include "adminserv/nvpairs.h"

#include <cstring>
#include <new>

NVPairs::NVPairs(int size) {
    try {
        names_.reserve(size > 0 ? static_cast<size_t>(size) : 0);
        values_.reserve(names_.capacity());
    } catch (const std::exception&) {
        // Room is only a hint; pairs still grow the list one by one.
    }
}

NVPairs::~NVPairs() = default;

const char* NVPairs::findValue(const char* name) const {
    if (!name) {
        return nullptr;
    }
    for (size_t i = 0; i < names_.size(); ++i) {
        if (names_[i] == name) {
            return values_[i].c_str();
        }
    }
    return nullptr;
}

bool NVPairs::addPair(const char* name, const char* value) {
    try {
        names_.emplace_back(name ? name : "");
        try {
            values_.emplace_back(value ? value : "");
        } catch (const std::bad_alloc&) {
            names_.pop_back();
            return false;
        }
    } catch (const std::bad_alloc&) {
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
