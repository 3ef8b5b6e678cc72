/*
 * Chooses the ACIs of a server group and keeps member lists free of duplicates. Members are
 * compared in the normalized form that memberForm gives, so two spellings of one DN count as the
 * same member.
 */
#include "directory/server_registration_parts.h"

#include <optional>

#include "directory/config_tree_acis.h"
#include "directory/config_tree_dns.h"
#include "directory/ldap_entry.h"
#include "foundation/ascii.h"

namespace {

void addFilled(std::vector<std::string>& acis, const char* aciTemplate, const std::string& dn) {
    if (std::optional<std::string> aci = aciForDn(aciTemplate, dn.c_str())) {
        acis.push_back(*aci);
    }
}

}  // namespace

std::vector<std::string> serverGroupAcis(const GroupAciChoice& choice, const std::string& groupDn,
                                         const std::string& adminServerDn) {
    std::vector<std::string> acis;
    // Outside version 4 the group gets both ACIs. In version 4 it gets only the one for the
    // administration server, and none at all when the administration server itself is being
    // registered into a new group.
    if (!choice.version4) {
        addFilled(acis, DEFAULT_ADMINGRP_ACI, groupDn);
        addFilled(acis, DEFAULT_ADMINGRP4_ACI, adminServerDn);
    } else if (!(choice.newGroup && choice.adminServer)) {
        addFilled(acis, DEFAULT_ADMINGRP4_ACI, adminServerDn);
    }
    return acis;
}

std::string memberForm(const std::string& dn) {
    return normalizedDn(dn.c_str()).value_or(dn);
}

void addMemberOnce(LdapSession* session, const std::string& entryDn, const std::string& memberDn) {
    LdapEntry entry(session);
    // An entry that cannot be read is left without the new member, and the caller is not told.
    if (entry.retrieve(entryDn.c_str()).code != 0) {
        return;
    }
    std::string member = memberForm(memberDn);
    const LdapAttributeTable::Attribute* members = entry.attributes().find("uniquemember");
    if (members != nullptr) {
        for (const std::string& held : members->values) {
            if (asciiEqualsIgnoreCase(memberForm(held), member)) {
                return;
            }
        }
    }
    // A separate entry holds just the new member, so the modify does not send back the attributes
    // read above.
    LdapEntry change(session);
    change.addValue("uniquemember", member.c_str());
    change.modify(entryDn.c_str());
}
