/*
 * Compares attribute values by the server's rules and keeps a table of attributes with their
 * values. Attribute names match without regard to ASCII case, while the server-style functions
 * compare values with or without case depending on the attribute. The table's own add is stricter
 * and tells values apart byte for byte. Lookups go through find, which add and set reach by way of
 * findOrCreate.
 */
#include "directory/attribute_table.h"

#include <algorithm>

#include "foundation/ascii.h"

bool containsValue(const std::vector<std::string>& values, std::string_view value) {
    return std::find(values.begin(), values.end(), value) != values.end();
}

namespace {

/// Attributes whose values the server compares byte for byte.
constexpr std::string_view kExactAttributes[] = {
    "userPassword", "vrBindPassword", "nsmultiplexorcredentials", "jpegPhoto", "photo", "audio",
    "userCertificate", "cACertificate", "certificateRevocationList", "authorityRevocationList",
    "crossCertificatePair", "userSMIMECertificate", "userPKCS12",
};

bool comparesExactly(std::string_view attribute) {
    // For userCertificate;binary the type is userCertificate; without an option find gives npos
    // and substr keeps the whole name.
    size_t option = attribute.find(';');
    std::string_view type = attribute.substr(0, option);
    if (option != std::string_view::npos && asciiLowered(attribute.substr(option)).find(";binary") != std::string::npos) {
        return true;
    }
    return std::any_of(std::begin(kExactAttributes), std::end(kExactAttributes),
                       [type](std::string_view exact) { return asciiEqualsIgnoreCase(type, exact); });
}

}  // namespace

bool sameServerValue(std::string_view attribute, std::string_view a, std::string_view b) {
    return comparesExactly(attribute) ? a == b : asciiEqualsIgnoreCase(a, b);
}

bool serverHoldsValue(std::string_view attribute, const std::vector<std::string>& values, std::string_view value) {
    return std::any_of(values.begin(), values.end(),
                       [&](const std::string& held) { return sameServerValue(attribute, held, value); });
}

std::vector<std::string> serverDistinctValues(std::string_view attribute, const std::vector<std::string>& values) {
    std::vector<std::string> distinct;
    for (const std::string& value : values) {
        // For cn, the values Bob, bob, Al give Bob, Al: the first spelling stays, and so does the
        // order. For userPassword all three stay.
        if (!serverHoldsValue(attribute, distinct, value)) {
            distinct.push_back(value);
        }
    }
    return distinct;
}

bool sameServerValues(std::string_view attribute, const std::vector<std::string>& a,
                      const std::vector<std::string>& b) {
    auto within = [attribute](const std::vector<std::string>& values, const std::vector<std::string>& in) {
        return std::all_of(values.begin(), values.end(),
                           [&](const std::string& value) { return serverHoldsValue(attribute, in, value); });
    };
    // Both directions are needed: {a} lies within {a, b} but not the reverse. Order and repeats do
    // not count, so for cn {a, A} equals {a}.
    return within(a, b) && within(b, a);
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
        // The table itself is not const here, so the const that find added may be cast away.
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
    // Bob and bob are both kept, since this test is exact.
    if (!containsValue(attribute->values, value)) {
        attribute->values.emplace_back(value);
    }
}

void LdapAttributeTable::set(std::string_view name, std::string_view value) {
    if (name.empty()) {
        return;
    }
    // An attribute that exists keeps the spelling of its name and loses its earlier values.
    findOrCreate(name)->values.assign(1, std::string(value));
}

void LdapAttributeTable::remove(std::string_view name) {
    // A name that no attribute has leaves the table as it is.
    attributes_.erase(std::remove_if(attributes_.begin(), attributes_.end(),
                                     [name](const Attribute& attribute) {
                                         return asciiEqualsIgnoreCase(attribute.name, name);
                                     }),
                      attributes_.end());
}
