// Removing server entries from the configuration tree with the ancestors they leave empty.
#pragma once

class LdapSession;

/// Removes the entry and everything below it; with the ancestor flag, then also the
/// ancestors left without children, up to but never including the root suffix.
/// 150 when the entry does not exist, 159 when it has no parent, else the removal's
/// or the parent read's code, or 0.
int removeServerEntry(LdapSession* session, const char* dn, int ancestors);

/// Removes the entry (with its subtree when it has children) and then the ancestors
/// left without children, never the root suffix. The code of reading the entry, else 0.
int removeEmptyAncestors(LdapSession* session, const char* dn);
