/*
 * Keeps a local copy of one directory entry and a cursor over the search result it came from. A
 * search drops the old result, asks the server and hands the first hit to load(), which replaces
 * the DN and the attributes; next() steps through the same result and loads again. The cursor
 * points into the result, so the two are reset together. Changes made through the setters stay
 * local until one of the write methods sends them, and the next load discards them.
 */
#include "directory/ldap_entry.h"

#include <cstdlib>
#include <cstring>

#include "directory/directory_constants.h"
#include "directory/ldap_session.h"
#include "foundation/ascii.h"
#include "foundation/library_memory.h"
#include "foundation/install_info.h"

namespace {

/// All user attributes and the operational ones the installer reads.
const char* const kSearchAttributes[] = {
    "*", "aci", "passwordExpirationTime", "passwordExpWarned", "passwordRetryCount", "retryCountResetTime",
    "accountUnlockTime", "passwordHistory", "passwordAllowChangeTime", "vrUniqueId", "vrLookthroughLimit",
    "vrSizeLimit", "vrTimeLimit", "vrIdleTimeout", "vrRole", "vrRoleDN", "vrAccountLock", nullptr};

// Two texts give three slots: calloc zeroes them all, so the last one is already the NULL
// terminator that freeTexts stops at. No texts give NULL, not an empty list, so a missing
// attribute and one without values look alike to the caller.
char** copyTexts(const std::vector<const std::string*>& texts) {
    if (texts.empty()) {
        return nullptr;
    }
    char** copies = static_cast<char**>(std::calloc(texts.size() + 1, sizeof(char*)));
    for (size_t i = 0; i < texts.size(); ++i) {
        copies[i] = copyText(*texts[i]);
    }
    return copies;
}

void freeTexts(char** texts) {
    if (texts == nullptr) {
        return;
    }
    for (char** text = texts; *text != nullptr; ++text) {
        std::free(*text);
    }
    std::free(texts);
}

}  // namespace

LdapEntry::LdapEntry(LdapSession* session) : session_(session) {}

LdapEntry::~LdapEntry() = default;

// Only NULL removes the attribute locally. An empty text goes into the table, where a leading
// empty value makes modify() delete the attribute on the server.
void LdapEntry::setValue(const char* name, const char* value) {
    if (name == nullptr) {
        return;
    }
    if (value == nullptr) {
        attributes_.remove(name);
    } else {
        attributes_.set(name, value);
    }
}

void LdapEntry::addValue(const char* name, const char* value) {
    if (name != nullptr && value != nullptr) {
        attributes_.add(name, value);
    }
}

// The view carries its length, so a value may contain zero bytes, which the const char* overload
// would take as its end.
void LdapEntry::addValue(const char* name, std::string_view value) {
    if (name != nullptr) {
        attributes_.add(name, value);
    }
}

void LdapEntry::addValues(const char* name, const char** values) {
    if (name == nullptr || values == nullptr) {
        return;
    }
    for (const char** value = values; *value != nullptr; ++value) {
        attributes_.add(name, *value);
    }
}

void LdapEntry::removeAttribute(const char* name) {
    if (name != nullptr) {
        attributes_.remove(name);
    }
}

int LdapEntry::hasValue(const char* name, const char* value) const {
    const LdapAttributeTable::Attribute* attribute = name ? attributes_.find(name) : nullptr;
    if (attribute == nullptr || value == nullptr) {
        return 0;
    }
    for (const std::string& held : attribute->values) {
        if (asciiEqualsIgnoreCase(held, value)) {
            return 1;
        }
    }
    return 0;
}

char* LdapEntry::getValue(const char* name) const {
    const LdapAttributeTable::Attribute* attribute = name ? attributes_.find(name) : nullptr;
    if (attribute == nullptr || attribute->values.empty()) {
        return nullptr;
    }
    return copyText(attribute->values.front());
}

// The pointers collected here refer to strings inside the table and serve only until copyTexts has
// duplicated them.
char** LdapEntry::getValues(const char* name) const {
    const LdapAttributeTable::Attribute* attribute = name ? attributes_.find(name) : nullptr;
    std::vector<const std::string*> values;
    if (attribute != nullptr) {
        for (const std::string& value : attribute->values) {
            values.push_back(&value);
        }
    }
    return copyTexts(values);
}

void LdapEntry::freeValues(char** values) {
    freeTexts(values);
}

char** LdapEntry::attributeNames() const {
    std::vector<const std::string*> names;
    for (const LdapAttributeTable::Attribute& attribute : attributes_.attributes()) {
        names.push_back(&attribute.name);
    }
    return copyTexts(names);
}

void LdapEntry::freeList(char** list) {
    freeTexts(list);
}

// Tells two failures apart: no session set gives DIRECTORY_BAD_ARGUMENT, and a session without a
// handle gives DIRECTORY_CANNOT_CONNECT. Callers return the filled status when they get NULL.
LDAP* LdapEntry::connection(LdapStatus* failure) const {
    if (session_ == nullptr) {
        failure->setCode(DIRECTORY_BAD_ARGUMENT);
        return nullptr;
    }
    if (session_->handle() == nullptr) {
        failure->setCode(DIRECTORY_CANNOT_CONNECT);
    }
    return session_->handle();
}

LdapStatus LdapEntry::search(const char* filter, int scope, const char* base) {
    // Cleared before anything can fail, so a failed search leaves no cursor and a count of 0. The
    // DN and the local attributes keep their former content, because only load() replaces them.
    result_.reset();
    current_ = nullptr;
    resultCount_ = 0;
    LdapStatus status;
    LDAP* ld = connection(&status);
    if (ld == nullptr) {
        return status;
    }
    timeval limit{timeLimit_, 0};
    LDAPMessage* result = nullptr;
    int code = ldap_search_ext_s(ld, base, scope, filter, const_cast<char**>(kSearchAttributes), 0, nullptr,
                                 nullptr, timeLimit_ > 0 ? &limit : nullptr, LDAP_NO_LIMIT, &result);
    // Ownership is taken before the code is looked at, since libldap can hand back a result along
    // with an error.
    result_.reset(result);
    // A missing base and a search without hits both become DIRECTORY_NOT_FOUND. removeTree relies
    // on this to recognise an entry with no children.
    if (code == LDAP_NO_SUCH_OBJECT) {
        code = DIRECTORY_NOT_FOUND;
    } else if (code == LDAP_SUCCESS && ldap_count_entries(ld, result) <= 0) {
        code = DIRECTORY_NOT_FOUND;
    }
    // Any other error drops the hits that did arrive, so a partial result is not loaded.
    if (code != LDAP_SUCCESS) {
        result_.reset();
        status.setCode(fromLibldapCode(code));
        return status;
    }
    resultCount_ = ldap_count_entries(ld, result);
    load(ld, ldap_first_entry(ld, result));
    return status;
}

LdapStatus LdapEntry::next() {
    LdapStatus status;
    LDAP* ld = connection(&status);
    if (ld == nullptr) {
        return status;
    }
    // With three hits, search() loads the first, two calls load the others and the third call
    // gives DIRECTORY_NOT_FOUND, with the last hit still loaded. A successful add or modify sets
    // the count to 1, which ends the walk too.
    LDAPMessage* entry = current_ && resultCount_ > 1 ? ldap_next_entry(ld, current_) : nullptr;
    if (entry == nullptr) {
        status.setCode(DIRECTORY_NOT_FOUND);
        return status;
    }
    load(ld, entry);
    return status;
}

void LdapEntry::load(LDAP* ld, LDAPMessage* entry) {
    current_ = entry;
    attributes_.clear();
    LdapText dn(ldap_get_dn(ld, entry));
    dn_ = dn.get();
    BerElement* cursor = nullptr;
    for (char* name = ldap_first_attribute(ld, entry, &cursor); name != nullptr;
         name = ldap_next_attribute(ld, entry, cursor)) {
        // libldap allocates each name anew, so it is released at the end of its round.
        LdapText nameOwner(name);
        LdapValues values(ldap_get_values_len(ld, entry, name));
        // An attribute may come without a value array, hence the test of value itself; lengths
        // keep binary values whole.
        for (berval** value = values.get(); value && *value; ++value) {
            attributes_.add(name, std::string_view((*value)->bv_val, (*value)->bv_len));
        }
    }
    // The 0 keeps the buffer, which belongs to the message; only the cursor is freed.
    ber_free(cursor, 0);
}

LdapStatus LdapEntry::retrieve(const char* dn) {
    if (dn == nullptr) {
        return LdapStatus(DIRECTORY_BAD_ARGUMENT, "");
    }
    return search(OBJECT_CLASS_FILTER, LDAP_SCOPE_BASE, dn);
}

// Asks the server without touching the local attributes or the search cursor. On a hit only the DN
// changes, to the server's spelling. An error of any kind also gives 0, so 0 does not prove that
// the entry is absent.
int LdapEntry::exists(const char* dn) {
    LdapStatus status;
    LDAP* ld = connection(&status);
    if (ld == nullptr || dn == nullptr) {
        return 0;
    }
    LDAPMessage* found = nullptr;
    int code = ldap_search_ext_s(ld, dn, LDAP_SCOPE_BASE, OBJECT_CLASS_FILTER, nullptr, 0, nullptr, nullptr,
                                 nullptr, LDAP_NO_LIMIT, &found);
    LdapMessagePtr owner(found);
    LDAPMessage* entry = code == LDAP_SUCCESS ? ldap_first_entry(ld, found) : nullptr;
    if (entry == nullptr) {
        return 0;
    }
    LdapText serverDn(ldap_get_dn(ld, entry));
    dn_ = serverDn.get();
    return 1;
}

int LdapEntry::save(const char* file) const {
    InstallInfo document;
    for (const LdapAttributeTable::Attribute& attribute : attributes_.attributes()) {
        // An attribute with three values becomes three list items under one name; the DN is not
        // written.
        for (const std::string& value : attribute.values) {
            document.addListItem(attribute.name.c_str(), value.c_str());
        }
    }
    return document.save(file);
}
