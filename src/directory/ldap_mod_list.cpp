/*
 * Keeps each modification in its own heap block, so the addresses inside it stay put when mods_
 * grows; get() gathers those addresses afresh on each call.
 */
#include "directory/ldap_mod_list.h"

void LdapModList::add(int op, const std::string& name, const std::vector<std::string>& values) {
    auto entry = std::make_unique<Mod>();
    entry->name = name;
    entry->values = values;
    for (std::string& value : entry->values) {
        entry->bervals.push_back(berval{static_cast<ber_len_t>(value.size()), value.data()});
    }
    // Addresses are taken once bervals is complete, because growing it would move its elements.
    for (berval& value : entry->bervals) {
        entry->pointers.push_back(&value);
    }
    entry->pointers.push_back(nullptr);
    entry->mod.mod_op = op | LDAP_MOD_BVALUES;
    entry->mod.mod_type = entry->name.data();
    // A delete with a null list removes the whole attribute.
    entry->mod.mod_bvalues = entry->bervals.empty() ? nullptr : entry->pointers.data();
    mods_.push_back(std::move(entry));
}

LDAPMod** LdapModList::get() {
    pointers_.clear();
    for (const std::unique_ptr<Mod>& entry : mods_) {
        pointers_.push_back(&entry->mod);
    }
    pointers_.push_back(nullptr);
    return pointers_.data();
}
