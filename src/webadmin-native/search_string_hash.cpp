/*
 * Supplies the hashing, comparison and key copying for a table of texts, with typed add and find
 * over the base's untyped pointers. Key copies and texts passed to keep share one deque that only
 * grows, so their pointers hold until the table is destroyed.
 */
#include "webadmin-native/search_string_hash.h"

#include <cstring>
#include <new>

#include "webadmin-native/keyed_text_hash.h"

SimpleStringHash::SimpleStringHash(unsigned long capacity, unsigned long entriesPerBlock)
    : SimpleHashTemplateBase(capacity, entriesPerBlock) {}

unsigned long SimpleStringHash::keyHash(const void* key) const {
    // The servers' user writes the directories: keyed, its directories cannot all share a bucket.
    return keyedTextHash(static_cast<const char*>(key));
}

int SimpleStringHash::keysEqual(const void* key, const void* storedKey) const {
    return strcmp(static_cast<const char*>(key), static_cast<const char*>(storedKey)) == 0;
}

const void* SimpleStringHash::copyKey(const void* key) {
    return keep(static_cast<const char*>(key));
}

int SimpleStringHash::add(const char* key, const char* value) {
    if (!key || !value) {
        return -1;
    }
    // The cast only fits the base's parameter type; find hands the value back as const.
    return insert(key, const_cast<char*>(value));
}

const char* SimpleStringHash::find(const char* key) const {
    return key ? static_cast<const char*>(lookup(hash(key), key)) : nullptr;
}

const char* SimpleStringHash::keep(const std::string& text) {
    try {
        texts_.push_back(text);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return texts_.back().c_str();
}
