// The flat entries of sessions and entries.
#include "directory/flat_directory.h"

#include "directory/ldap_entry.h"
#include "directory/ldap_session.h"

namespace c_api {

namespace {

// Bounds the walk in ldapEntryAddValues, so a list without a terminator is not read past its first
// 500 slots.
constexpr int kMaxAddedValues = 500;

}  // namespace

int createLdapSession(LdapSession** out, const char* url, const char* user, const char* password,
                      const char* defaultBindDN, const char* defaultPassword) {
    if (out == nullptr || url == nullptr) {
        return DIRECTORY_BAD_ARGUMENT;
    }
    LdapStatus status;
    auto* session = new LdapSession(&status, url, user, password, defaultBindDN, defaultPassword);
    // The constructor reports through status, so its code decides whether the new object is kept.
    // On a nonzero code the object is deleted and the caller gets NULL together with that code,
    // which leaves nothing to free.
    if (status.code != 0) {
        delete session;
        session = nullptr;
    }
    *out = session;
    return status.code;
}

const char* ldapSessionBoundDN(LdapSession* session) {
    return session ? session->boundDN() : nullptr;
}

const char* ldapSessionServerVersion(LdapSession* session) {
    return session ? session->serverVersion() : nullptr;
}

void destroyLdapSession(LdapSession* session) {
    delete session;
}

// The entry keeps the session pointer without owning it: destroying the entry leaves the session
// open.
LdapEntry* createLdapEntry(LdapSession* session) {
    return session ? new LdapEntry(session) : nullptr;
}

void destroyLdapEntry(LdapEntry* entry) {
    delete entry;
}

// The text is the entry's own, not a copy: do not free it, and copy it before a later search or
// write sets another DN.
const char* ldapEntryDN(LdapEntry* entry) {
    return entry ? entry->dn() : nullptr;
}

// A NULL argument gives 0, the same answer as for a DN that is not there.
int ldapEntryExists(LdapEntry* entry, const char* dn) {
    return entry && dn ? entry->exists(dn) : 0;
}

int ldapEntryRetrieve(LdapEntry* entry, const char* dn) {
    return entry && dn ? entry->retrieve(dn).code : DIRECTORY_BAD_ARGUMENT;
}

// Only the entry and the filter are required; base goes on as it is, NULL included.
int ldapEntrySearch(LdapEntry* entry, const char* filter, int scope, const char* base) {
    return entry && filter ? entry->search(filter, scope, base).code : DIRECTORY_BAD_ARGUMENT;
}

int ldapEntryNext(LdapEntry* entry) {
    return entry ? entry->next().code : DIRECTORY_BAD_ARGUMENT;
}

char** ldapEntryAttributeNames(LdapEntry* entry) {
    return entry ? entry->attributeNames() : nullptr;
}

void ldapEntryFreeList(LdapEntry* entry, char** list) {
    if (entry && list) {
        LdapEntry::freeList(list);
    }
}

char** ldapEntryGetValues(LdapEntry* entry, const char* name) {
    return entry && name ? entry->getValues(name) : nullptr;
}

// The entry is not used, so a NULL one does not stop the release; a NULL list is accepted as well.
void ldapEntryFreeValues(LdapEntry*, char** values) {
    LdapEntry::freeValues(values);
}

// A NULL value does nothing here, whereas LdapEntry::setValue called directly takes it as a
// removal of the attribute.
void ldapEntrySetValue(LdapEntry* entry, const char* name, const char* value) {
    if (entry && name && value) {
        entry->setValue(name, value);
    }
}

void ldapEntryAddValue(LdapEntry* entry, const char* name, const char* value) {
    if (entry && name && value) {
        entry->addValue(name, value);
    }
}

void ldapEntryAddValues(LdapEntry* entry, const char* name, const char** values) {
    if (entry == nullptr || name == nullptr || values == nullptr) {
        return;
    }
    // The index is tested before the slot is read, so values[500] is never touched: of 600 values
    // the first 500 are added.
    for (int i = 0; i < kMaxAddedValues && values[i] != nullptr; ++i) {
        entry->addValue(name, values[i]);
    }
}

int ldapEntryRename(LdapEntry* entry, const char* dn, const char* newRDN) {
    return entry && dn && newRDN ? entry->rename(dn, newRDN).code : DIRECTORY_BAD_ARGUMENT;
}

int ldapEntryReplace(LdapEntry* entry, const char* dn) {
    return entry && dn ? entry->replace(dn).code : DIRECTORY_BAD_ARGUMENT;
}

int ldapEntryAdd(LdapEntry* entry, const char* dn) {
    return entry && dn ? entry->add(dn).code : DIRECTORY_BAD_ARGUMENT;
}

int ldapEntryModify(LdapEntry* entry, const char* dn) {
    return entry && dn ? entry->modify(dn).code : DIRECTORY_BAD_ARGUMENT;
}

int ldapDeleteEntry(LdapSession* session, const char* dn) {
    if (session == nullptr || dn == nullptr) {
        return DIRECTORY_BAD_ARGUMENT;
    }
    // A temporary entry carries the session for this one call; its own attributes stay empty and
    // play no part in the delete.
    LdapEntry entry(session);
    return entry.remove(dn).code;
}

int ldapDeleteTree(LdapSession* session, const char* dn) {
    if (session == nullptr || dn == nullptr) {
        return DIRECTORY_BAD_ARGUMENT;
    }
    LdapEntry entry(session);
    return entry.removeTree(dn).code;
}

int ldapEntrySave(LdapEntry* entry, const char* file) {
    return entry ? entry->save(file) : 0;
}

}  // namespace c_api
