#include "directory/attribute_table.h"

#include <algorithm>

#include "foundation/ascii.h"

bool containsValue(const std::vector<std::string>& values, std::string_view value) {
    return std::find(values.begin(), values.end(), value) != values.end();
}

bool sameValues(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    return a.size() == b.size() &&
           std::all_of(a.begin(), a.end(), [&b](const std::string& value) { return containsValue(b, value); });
}

const LdapAttributeTable::Attribute* LdapAttributeTable::find(std::string_view name) const {
    for (const Attribute& attribute : attributes_) {
        if (asciiEqualsIgnoreCase(attribute.name, name)) {
            return &attribute;
        }
    }
    return nullptr;
}

LdapAttributeTable::Attribute* LdapAttributeTable::findOrCreate(std::string_view name) {
    if (const Attribute* found = find(name)) {
        return const_cast<Attribute*>(found);
    }
    attributes_.push_back(Attribute{std::string(name), {}});
    return &attributes_.back();
}

void LdapAttributeTable::add(std::string_view name, std::string_view value) {
    if (name.empty()) {
        return;
    }
    Attribute* attribute = findOrCreate(name);
    if (!containsValue(attribute->values, value)) {
        attribute->values.emplace_back(value);
    }
}

void LdapAttributeTable::set(std::string_view name, std::string_view value) {
    if (name.empty()) {
        return;
    }
    findOrCreate(name)->values.assign(1, std::string(value));
}

void LdapAttributeTable::remove(std::string_view name) {
    attributes_.erase(std::remove_if(attributes_.begin(), attributes_.end(),
                                     [name](const Attribute& attribute) {
                                         return asciiEqualsIgnoreCase(attribute.name, name);
                                     }),
                      attributes_.end());
}
