// Pieces of server registration: the server group's ACIs and the member lists.
#pragma once

#include <string>
#include <vector>

class LdapSession;

/// What decides the ACIs of a server group.
struct GroupAciChoice {
    bool version4;      ///< the directory is a 4.x directory
    bool newGroup;      ///< the group is created by this registration
    bool adminServer;   ///< the product registered is the administration server
};

/// The ACIs a server group gets, in the order they are added.
std::vector<std::string> serverGroupAcis(const GroupAciChoice& choice, const std::string& groupDn,
                                         const std::string& adminServerDn);

/// Adds the member DN, in normalized form, to the entry's uniquemember unless a member
/// names the same entry; the result of the write is not looked at.
void addMemberOnce(LdapSession* session, const std::string& entryDn, const std::string& memberDn);

/// The DN in normalized form, as members and ACIs hold DNs; the text itself when it
/// does not parse.
std::string memberForm(const std::string& dn);
