// The directory-to-URI table of the search configuration readers.
#pragma once

#include <deque>
#include <string>

#include "webadmin-native/hash_table.h"

/// A hash table of texts. Keys are copied; values are stored as given, so a
/// value must outlive the table: keep() makes such a copy.
class SimpleStringHash : public SimpleHashTemplateBase<void, void> {
public:
    explicit SimpleStringHash(unsigned long capacity = 32, unsigned long entriesPerBlock = 32);

    unsigned long keyHash(const void* key) const override;
    int keysEqual(const void* key, const void* storedKey) const override;
    const void* copyKey(const void* key) override;

    /// insert for texts; NULL keys and values are refused (-1).
    int add(const char* key, const char* value);
    /// The value stored under key, or NULL.
    const char* find(const char* key) const;
    /// A copy of text that lives as long as the table; NULL when memory ran out.
    const char* keep(const std::string& text);

private:
    std::deque<std::string> texts_;  ///< a deque never moves what it holds
};
