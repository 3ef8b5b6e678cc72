// The attributes of one directory entry as the client holds them locally.
#pragma once

#include <string>
#include <string_view>
#include <vector>

/// Attributes in the order they were first set. Names are compared without regard
/// to case; values are byte strings (a NUL is an ordinary byte), each kept once,
/// compared byte for byte, so values that differ only in letter case are both kept.
class LdapAttributeTable {
public:
    struct Attribute {
        std::string name;
        std::vector<std::string> values;
    };

    bool empty() const { return attributes_.empty(); }
    const std::vector<Attribute>& attributes() const { return attributes_; }
    /// NULL when the attribute is absent.
    const Attribute* find(std::string_view name) const;

    /// Appends the value unless the attribute holds it; creates the attribute.
    void add(std::string_view name, std::string_view value);
    /// The attribute's values become this one value.
    void set(std::string_view name, std::string_view value);
    void remove(std::string_view name);
    void clear() { attributes_.clear(); }

private:
    Attribute* findOrCreate(std::string_view name);

    std::vector<Attribute> attributes_;
};

bool containsValue(const std::vector<std::string>& values, std::string_view value);

/// How the directory server tells an attribute's values apart. The string
/// syntaxes of the entries written here match without regard to ASCII case,
/// so "ONE" and "one" are one value to the server; secrets and binary values
/// (userPassword, vrBindPassword, jpegPhoto, certificates, ";binary") match
/// byte for byte.
bool sameServerValue(std::string_view attribute, std::string_view a, std::string_view b);
bool serverHoldsValue(std::string_view attribute, const std::vector<std::string>& values, std::string_view value);
/// The values the server would see as distinct: the first of each group of
/// values that it takes for the same one, in order.
std::vector<std::string> serverDistinctValues(std::string_view attribute, const std::vector<std::string>& values);
/// True when the server would take both lists for the same set of values.
bool sameServerValues(std::string_view attribute, const std::vector<std::string>& a,
                      const std::vector<std::string>& b);
