// LdapEntry: one directory entry held locally, with a search cursor and the writes.
#pragma once

#include <string_view>

#include "directory/attribute_table.h"
#include "directory/ldap_handles.h"
#include "directory/ldap_status.h"
#include "foundation/vr_string.h"

class LdapModList;
class LdapSession;

/// The local attributes of an entry, loaded by a search and written back by add,
/// modify (merge) or replace. Texts handed in are copied; lists handed out are new
/// copies that the caller frees. Operations on a missing or failed session return
/// 144 or 151 and send nothing. Values are kept byte for byte; what a write
/// sends treats values the server takes for one (case variants of a string,
/// see sameServerValue) as one value.
class LdapEntry {
public:
    explicit LdapEntry(LdapSession* session);
    ~LdapEntry();
    LdapEntry(const LdapEntry&) = delete;
    LdapEntry& operator=(const LdapEntry&) = delete;

    void setSession(LdapSession* session) { session_ = session; }
    LdapSession* session() const { return session_; }

    /// A NULL value removes the attribute.
    void setValue(const char* name, const char* value);
    void addValue(const char* name, const char* value);
    /// A value of any bytes.
    void addValue(const char* name, std::string_view value);
    /// Every value of the NULL-terminated array; nothing when the first is NULL.
    void addValues(const char* name, const char** values);
    void removeAttribute(const char* name);
    /// 1 when the attribute holds the value, compared without regard to case.
    int hasValue(const char* name, const char* value) const;
    /// New copy of the first value (free with free), or NULL.
    char* getValue(const char* name) const;
    /// New NULL-terminated copy of the values (free with freeValues), or NULL.
    char** getValues(const char* name) const;
    static void freeValues(char** values);
    /// New NULL-terminated list of the attribute names (free with freeList), or NULL.
    char** attributeNames() const;
    static void freeList(char** list);
    /// The local attributes with their values as byte strings.
    const LdapAttributeTable& attributes() const { return attributes_; }

    const char* dn() const { return dn_.data(); }
    int resultCount() const { return resultCount_; }

    /// A limit for the searches of this entry, in seconds; 0 waits without limit.
    void setTimeLimit(int seconds) { timeLimit_ = seconds; }

    LdapStatus search(const char* filter, int scope, const char* base);
    LdapStatus next();
    LdapStatus retrieve(const char* dn);
    int exists(const char* dn);

    LdapStatus add(const char* dn);
    /// Merges the local attributes into the server's entry.
    LdapStatus modify(const char* dn);
    /// Makes the server's entry hold exactly the local attributes.
    LdapStatus replace(const char* dn);
    LdapStatus rename(const char* dn, const char* newRDN);
    LdapStatus remove(const char* dn);
    /// Removes the entry and everything below it, the deepest entries first.
    LdapStatus removeTree(const char* dn);

    /// Writes the local attributes as an .inf document (NULL: standard output).
    int save(const char* file) const;

private:
    /// The connection, or NULL with the reason in failure.
    LDAP* connection(LdapStatus* failure) const;
    void load(LDAP* ld, LDAPMessage* entry);
    LdapStatus write(const char* dn, LdapModList& mods);

    LdapSession* session_;
    LDAPMessage* current_ = nullptr;
    LdapMessagePtr result_;
    VRString dn_;
    int resultCount_ = 0;
    LdapAttributeTable attributes_;
    int timeLimit_ = 0;
};
