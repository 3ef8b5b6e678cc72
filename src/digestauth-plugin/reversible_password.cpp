/*
 * Fetches an entry by DN and decodes the password stored in one of its attributes. EntryLookup
 * runs the search and owns the result block, so the entry it hands out lives only as long as the
 * lookup. readReversiblePassword copies the first value, decodes it and passes on a clear text
 * that fits, and get_reversable_password chains the two. Failures travel as LDAP result codes.
 */
#include "reversible_password.h"

#include <cstring>

#include "log_text.h"
#include "plugin_log.h"
#include "secret_wipe.h"
#include "slapi_undeclared.h"

namespace {

/// A NUL-terminated copy of a stored value, which the decoder needs.
char* terminatedCopy(const berval* value) {
    char* copy = slapi_ch_malloc(value->bv_len + 1);
    if (value->bv_len > 0) {
        std::memcpy(copy, value->bv_val, value->bv_len);
    }
    copy[value->bv_len] = '\0';
    return copy;
}

void freeWiped(char** text, size_t length) {
    // The wipe has to come first: after the free the memory no longer belongs to this code.
    wipeSecret(*text, length);
    slapi_ch_free(reinterpret_cast<void**>(text));
}

}  // namespace

EntryLookup::EntryLookup(const char* dn, Failures failures) {
    bool logged = failures == Failures::logged;
    // Base scope looks at dn itself and nothing below it, and the filter matches any entry, since
    // each has an object class.
    block_ = slapi_search_internal(dn, LDAP_SCOPE_BASE, "(objectclass=*)", nullptr, nullptr, 0);
    if (block_ == nullptr) {
        if (logged) {
            DIGESTAUTH_LOG("Could not search for entry\n");
        }
        code_ = LDAP_OPERATIONS_ERROR;
        return;
    }
    if (slapi_pblock_get(block_, SLAPI_PLUGIN_INTOP_RESULT, &code_) != 0) {
        code_ = LDAP_OPERATIONS_ERROR;
    }
    if (code_ != LDAP_SUCCESS) {
        if (logged) {
            DIGESTAUTH_LOG("Could not find entry %s (error %d)\n", LogText(dn).c_str(), code_);
        }
        return;
    }
    Slapi_Entry** entries = nullptr;
    if (slapi_pblock_get(block_, SLAPI_PLUGIN_INTOP_SEARCH_ENTRIES, &entries) != 0 || entries == nullptr ||
        entries[0] == nullptr) {
        if (logged) {
            DIGESTAUTH_LOG("Could not find entry %s\n", LogText(dn).c_str());
        }
        // The search itself succeeded, so code_ is still 0 here and must change, or callers would
        // go on to use a null entry.
        code_ = LDAP_NO_SUCH_OBJECT;
        return;
    }
    entry_ = entries[0];
}

EntryLookup::~EntryLookup() {
    if (block_ != nullptr) {
        // The results go first, because they are reached through the block.
        slapi_free_search_results_internal(block_);
        slapi_pblock_destroy(block_);
    }
}

int readReversiblePassword(Slapi_Entry* entry, const char* attribute, char* password) {
    Slapi_Attr* attr = nullptr;
    if (slapi_entry_attr_find(entry, attribute, &attr) != 0) {
        DIGESTAUTH_LOG("Entry has no %s attr\n", LogText(attribute).c_str());
        return LDAP_INAPPROPRIATE_AUTH;
    }
    berval** values = nullptr;
    if (slapi_attr_get_values(attr, &values) != 0 || values == nullptr || values[0] == nullptr) {
        return LDAP_INVALID_CREDENTIALS;
    }
    char* stored = terminatedCopy(values[0]);
    char* clear = nullptr;
    int decoded = pw_rever_decode(stored, &clear, attribute);
    // Stays the answer unless the branch that stores the password is reached.
    int code = LDAP_INAPPROPRIATE_AUTH;
    if (decoded == 1) {
        // Not a reversible attribute, or a value without a scheme: clear may be the stored value.
        DIGESTAUTH_LOG("The attribute %s is not configured to use a reversable password scheme\n",
                       LogText(attribute).c_str());
    } else if (decoded != 0 || clear == nullptr) {
        DIGESTAUTH_LOG("pw_rever_decode() failed to decrypt the attribute %s\n", LogText(attribute).c_str());
    } else {
        size_t length = std::strlen(clear);
        // A password of 255 bytes plus its NUL just fills the 256; a longer one is refused, not
        // cut.
        if (length < kPasswordBufferSize) {
            std::memcpy(password, clear, length + 1);
            code = LDAP_SUCCESS;
        } else {
            DIGESTAUTH_LOG("The password in attribute %s is longer than %d bytes\n", LogText(attribute).c_str(),
                           static_cast<int>(kPasswordBufferSize - 1));
        }
        freeWiped(&clear, length);
    }
    freeWiped(&stored, values[0]->bv_len);
    return code;
}

int get_reversable_password(const char* dn, const char* attribute, char* password) {
    EntryLookup lookup(dn);
    if (lookup.code() != LDAP_SUCCESS) {
        return lookup.code();
    }
    return readReversiblePassword(lookup.entry(), attribute, password);
}
