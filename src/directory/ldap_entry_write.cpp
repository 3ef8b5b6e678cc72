// The writes of LdapEntry: add, merge, replace, rename and the removals.
#include <string>
#include <vector>

#include "directory/directory_constants.h"
#include "directory/ldap_dn.h"
#include "directory/ldap_entry.h"
#include "directory/ldap_mod_list.h"
#include "foundation/ascii.h"

namespace {

LdapStatus statusOf(int code) {
    LdapStatus status;
    status.setCode(code);
    return status;
}

// An attribute that is present but has no values counts as not held.
bool hasValues(const LdapAttributeTable::Attribute* attribute) {
    return attribute != nullptr && !attribute->values.empty();
}

/// The values to add to the server's ones: those it does not hold yet, as it
/// compares them (a case variant of a held value would be refused with 20).
std::vector<std::string> missingValues(const std::string& name, const std::vector<std::string>& local,
                                       const std::vector<std::string>& server) {
    std::vector<std::string> missing;
    // Reducing the local values first keeps two variants of one new value from both being sent.
    // Where case does not count, local "Bob", "bob", "Al" against a server's "BOB" leaves only
    // "Al".
    for (const std::string& value : serverDistinctValues(name, local)) {
        if (!serverHoldsValue(name, server, value)) {
            missing.push_back(value);
        }
    }
    return missing;
}

}  // namespace

LdapStatus LdapEntry::write(const char* dn, LdapModList& mods) {
    LdapStatus status;
    LDAP* ld = connection(&status);
    if (ld == nullptr) {
        return status;
    }
    // An empty list means the server already matches, so nothing is sent and the call counts as a
    // success.
    int code = mods.empty() ? LDAP_SUCCESS : ldap_modify_ext_s(ld, dn, mods.get(), nullptr, nullptr);
    // The DN moves only on success. The count of 1 stops next() from walking on through an older
    // search result.
    if (code == LDAP_SUCCESS) {
        dn_ = dn;
        resultCount_ = 1;
    }
    return statusOf(fromLibldapCode(code));
}

LdapStatus LdapEntry::add(const char* dn) {
    if (dn == nullptr) {
        return statusOf(DIRECTORY_BAD_ARGUMENT);
    }
    // Tested before "top" is added below, because after that the table could no longer be empty.
    if (attributes_.empty()) {
        return statusOf(DIRECTORY_NO_ATTRIBUTES);
    }
    LdapStatus status;
    LDAP* ld = connection(&status);
    if (ld == nullptr) {
        return status;
    }
    // Goes into the local table and stays there after the call, even when the server refuses the
    // entry.
    attributes_.add("objectclass", "top");
    LdapModList mods;
    for (const LdapAttributeTable::Attribute& attribute : attributes_.attributes()) {
        mods.add(LDAP_MOD_ADD, attribute.name, serverDistinctValues(attribute.name, attribute.values));
    }
    int code = ldap_add_ext_s(ld, dn, mods.get(), nullptr, nullptr);
    if (code == LDAP_SUCCESS) {
        dn_ = dn;
        resultCount_ = 1;
    }
    return statusOf(fromLibldapCode(code));
}

// An attribute whose first local value is the empty text is deleted; other local
// values are added to those on the server. Only changes are sent.
LdapStatus LdapEntry::modify(const char* dn) {
    if (dn == nullptr) {
        return statusOf(DIRECTORY_BAD_ARGUMENT);
    }
    if (attributes_.empty()) {
        return statusOf(DIRECTORY_NO_ATTRIBUTES);
    }
    // A second entry on the same session receives the server's state; retrieving into this one
    // would overwrite the local attributes about to be sent. If the entry does not exist, the
    // error is returned and nothing is created.
    LdapEntry server(session_);
    LdapStatus status = server.retrieve(dn);
    if (status.code != 0) {
        return status;
    }
    LdapModList mods;
    for (const LdapAttributeTable::Attribute& local : attributes_.attributes()) {
        const LdapAttributeTable::Attribute* held = server.attributes_.find(local.name);
        // Only the first value counts: "" followed by "x" still marks the attribute for deletion.
        bool deleteMarker = !local.values.empty() && local.values.front().empty();
        // Say the local mail values are "a" and "b". A server without mail gets a REPLACE with
        // both, and one holding "a" gets an ADD of "b". With a marker instead, a held mail is
        // deleted and one that is not held needs no change.
        if (!hasValues(held)) {
            if (!deleteMarker && !local.values.empty()) {
                mods.add(LDAP_MOD_REPLACE, local.name, serverDistinctValues(local.name, local.values));
            }
        } else if (deleteMarker) {
            // A delete without values removes the whole attribute.
            mods.add(LDAP_MOD_DELETE, local.name, {});
        } else {
            std::vector<std::string> missing = missingValues(local.name, local.values, held->values);
            if (!missing.empty()) {
                mods.add(LDAP_MOD_ADD, local.name, missing);
            }
        }
    }
    return write(dn, mods);
}

// The server's entry ends up with exactly the local attributes and the naming
// attribute; attributes whose values are already right are not sent.
LdapStatus LdapEntry::replace(const char* dn) {
    if (dn == nullptr) {
        return statusOf(DIRECTORY_BAD_ARGUMENT);
    }
    if (attributes_.empty()) {
        return statusOf(DIRECTORY_NO_ATTRIBUTES);
    }
    attributes_.add("objectclass", "top");
    LdapEntry server(session_);
    LdapStatus status = server.retrieve(dn);
    if (status.code != 0) {
        return status;
    }
    // The values in the RDN have to stay on the entry, and a server refuses a change that drops
    // them. Adding them to the local side first keeps the comparison below from asking for that.
    for (const auto& [type, value] : firstRdnValues(dn)) {
        attributes_.add(type, value);
    }
    // Collects the names of both sides, the server's first and then those found only locally, so
    // that no attribute is handled twice. Operational attributes that the search returned are
    // among them, and one without a local value is deleted like any other.
    std::vector<std::string> names;
    for (const LdapAttributeTable::Attribute& attribute : server.attributes_.attributes()) {
        names.push_back(attribute.name);
    }
    for (const LdapAttributeTable::Attribute& attribute : attributes_.attributes()) {
        if (server.attributes_.find(attribute.name) == nullptr) {
            names.push_back(attribute.name);
        }
    }
    LdapModList mods;
    // Suppose the server holds cn=a, mail=x, title=t and the local side has cn=a, mail=y, phone=1.
    // Then cn is left out, mail is replaced, title is deleted and phone is added.
    for (const std::string& name : names) {
        const LdapAttributeTable::Attribute* local = attributes_.find(name);
        const LdapAttributeTable::Attribute* held = server.attributes_.find(name);
        std::vector<std::string> values = local ? serverDistinctValues(name, local->values) : std::vector<std::string>();
        if (!values.empty() && hasValues(held)) {
            if (!sameServerValues(name, values, held->values)) {
                mods.add(LDAP_MOD_REPLACE, name, values);
            }
        } else if (asciiEqualsIgnoreCase(name, "passwordExpirationTime")) {
            // Reached when at least one side has no values. This attribute goes as a REPLACE in
            // that case, with an empty list if there is no local value, and so must be tested
            // before the ADD and DELETE branches.
            mods.add(LDAP_MOD_REPLACE, name, values);
        } else if (!values.empty()) {
            mods.add(LDAP_MOD_ADD, name, values);
        } else if (hasValues(held)) {
            mods.add(LDAP_MOD_DELETE, name, {});
        }
    }
    return write(dn, mods);
}

LdapStatus LdapEntry::rename(const char* dn, const char* newRDN) {
    if (dn == nullptr || newRDN == nullptr) {
        return statusOf(DIRECTORY_BAD_ARGUMENT);
    }
    LdapStatus status;
    LDAP* ld = connection(&status);
    if (ld == nullptr) {
        return status;
    }
    // The NULL parent leaves the entry where it is in the tree, and the 1 makes the server drop
    // the old RDN value from the entry.
    int code = ldap_rename_s(ld, dn, newRDN, nullptr, 1, nullptr, nullptr);
    if (code == LDAP_SUCCESS) {
        std::vector<std::string> rdns = splitDn(dn).value_or(std::vector<std::string>());
        // A DN that gives no parts gets one empty slot, so that front() below is valid.
        if (rdns.empty()) {
            rdns.emplace_back();
        }
        // Only the leaf changes: "cn=a,o=x" renamed to "cn=b" is kept as "cn=b, o=x". The local
        // attributes still hold the old naming value until the entry is loaded again.
        rdns.front() = newRDN;
        dn_ = joinDn(rdns).c_str();
    }
    return statusOf(fromLibldapCode(code));
}

// Deletes on the server only; the DN and attributes held locally stay as they were.
LdapStatus LdapEntry::remove(const char* dn) {
    if (dn == nullptr) {
        return LdapStatus(DIRECTORY_BAD_ARGUMENT, "");
    }
    LdapStatus status;
    LDAP* ld = connection(&status);
    if (ld == nullptr) {
        return status;
    }
    return LdapStatus(fromLibldapCode(ldap_delete_ext_s(ld, dn, nullptr, nullptr)), "");
}

LdapStatus LdapEntry::removeTree(const char* dn) {
    if (dn == nullptr) {
        return statusOf(DIRECTORY_BAD_ARGUMENT);
    }
    // The children's result is held on the client by an entry of its own, so deleting them does
    // not disturb the walk, and each level of the recursion has its own cursor.
    LdapEntry children(session_);
    LdapStatus status = children.search(OBJECT_CLASS_FILTER, LDAP_SCOPE_ONELEVEL, dn);
    // Either there are no children or dn itself is missing; in the second case remove() returns
    // the server's own error.
    if (status.code == DIRECTORY_NOT_FOUND) {
        return remove(dn);
    }
    if (status.code != 0) {
        return status;
    }
    do {
        // The search has already loaded the first child, hence the do loop. If a has the children
        // b and c, and b has d, then d goes before b, and a goes last.
        status = removeTree(children.dn());
        // Stops at the first failure; entries deleted up to then stay deleted, and dn itself
        // remains.
        if (status.code != 0) {
            return status;
        }
    } while (children.next().code == 0);
    // Comes last because a server refuses to delete an entry that still has children.
    return remove(dn);
}
