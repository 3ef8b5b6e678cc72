// A modification list in libldap's form that owns every name and value it points to.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <ldap.h>

class LdapModList {
public:
    /// op: LDAP_MOD_ADD, LDAP_MOD_DELETE or LDAP_MOD_REPLACE; the values are copied.
    void add(int op, const std::string& name, const std::vector<std::string>& values);
    bool empty() const { return mods_.empty(); }
    /// NULL-terminated, valid while the list lives and is not changed.
    LDAPMod** get();

private:
    struct Mod {
        LDAPMod mod;
        std::string name;
        std::vector<std::string> values;
        std::vector<berval> bervals;
        std::vector<berval*> pointers;
    };

    std::vector<std::unique_ptr<Mod>> mods_;
    std::vector<LDAPMod*> pointers_;
};
