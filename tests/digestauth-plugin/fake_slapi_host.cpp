/*
 * Implements server functions for the plug-in interface on plain maps and vectors. Tests fill the
 * single Host with entries, rights and failure switches; the functions consult it and record log
 * lines, sent results and search counts there. An internal search returns a block holding its own
 * copy of the entry, whose attributes are read through pointers into that copy. The caller frees
 * the results first and destroys the block afterwards, since destroying it does not delete the
 * entries.
 */
#include "fake_slapi_host.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "digestauth-plugin/slapi_undeclared.h"

// Three layers over one set of values: the bervals point into the strings, and the pointers at the
// bervals. Changing a lower layer after the next is built would leave dangling pointers.
struct slapi_attr {
    std::vector<std::string> values;
    std::vector<berval> bervals;
    std::vector<berval*> pointers;
};

struct slapi_dn {
    std::string dn;
};

struct slapi_entry {
    slapi_dn sdn;
    std::map<std::string, slapi_attr> attributes;
};

struct slapi_pblock {
    std::map<int, void*> pointers;
    int searchCode = 0;
    std::vector<Slapi_Entry*> entries;
};

namespace fakehost {

Host& host() {
    static Host state;
    return state;
}

void resetHost() {
    // Overwrites the object in place, so references from host() stay valid, but backends handed
    // out earlier by slapi_be_select, which point into suffixes, do not.
    host() = Host();
}

Block::Block() : block_(new slapi_pblock) {}
Block::~Block() {
    delete block_;
}
void Block::setPointer(int number, void* value) {
    block_->pointers[number] = value;
}
void* Block::pointer(int number) const {
    auto found = block_->pointers.find(number);
    return found == block_->pointers.end() ? nullptr : found->second;
}

namespace {

Slapi_Entry* newEntry(const std::string& dn, const FakeEntry& stored) {
    auto* entry = new slapi_entry;
    entry->sdn.dn = dn;
    for (const auto& [name, values] : stored) {
        slapi_attr& attribute = entry->attributes[name];
        attribute.values = values;
        for (std::string& value : attribute.values) {
            attribute.bervals.push_back(berval{value.size(), value.data()});
        }
        // A loop of its own, because push_back may move the bervals while the list is still
        // growing.
        for (berval& value : attribute.bervals) {
            attribute.pointers.push_back(&value);
        }
        // Added even when the attribute has no values, so slapi_attr_get_values gives a list that
        // can be walked to its null.
        attribute.pointers.push_back(nullptr);
    }
    return entry;
}

std::string text(const char* value) {
    return value != nullptr ? value : "(null)";
}

}  // namespace
}  // namespace fakehost

using fakehost::host;

int slapi_pblock_get(Slapi_PBlock* block, int number, void* value) {
    // Tested before the number is interpreted, so a forced failure works for computed parameters
    // too and leaves value untouched.
    if (host().unreadable.count(number) != 0) {
        return -1;
    }
    if (number == SLAPI_PLUGIN_INTOP_RESULT) {
        *static_cast<int*>(value) = block->searchCode;
    } else if (number == SLAPI_REQUESTOR_ISROOT) {
        *static_cast<int*>(value) = host().requesterIsRoot ? 1 : 0;
    } else if (number == SLAPI_PLUGIN_INTOP_SEARCH_ENTRIES) {
        *static_cast<Slapi_Entry***>(value) = block->entries.empty() ? nullptr : block->entries.data();
    } else {
        // A number that was never set reads as null with return code 0. A whole pointer is
        // written, so value must refer to a variable of pointer size.
        auto found = block->pointers.find(number);
        *static_cast<void**>(value) = found == block->pointers.end() ? nullptr : found->second;
    }
    return 0;
}

int slapi_pblock_set(Slapi_PBlock* block, int number, void* value) {
    if (host().unsettable.count(number) != 0) {
        return -1;
    }
    block->pointers[number] = value;
    return 0;
}

void slapi_pblock_destroy(Slapi_PBlock* block) {
    // A Block deletes its parameter block without coming through here, so the count follows the
    // blocks from slapi_search_internal.
    --host().openSearchBlocks;
    delete block;
}

int slapi_log_error(int level, char* subsystem, char* format, ...) {
    char line[1024];
    va_list arguments;
    va_start(arguments, format);
    // Cuts a message to 1023 characters and the terminating null.
    std::vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    host().log.push_back(std::to_string(level) + " " + subsystem + ": " + line);
    return 0;
}

void slapi_send_ldap_result(Slapi_PBlock* block, int code, char*, char* text, int, berval**) {
    // Texts and bytes are copied, so the record outlives the caller's buffers. An OID or value
    // missing from the block stays nullopt, distinct from an empty one.
    fakehost::SentResult result{code, fakehost::text(text), std::nullopt, std::nullopt};
    if (void* oid = block->pointers[SLAPI_EXT_OP_RET_OID]) {
        result.responseOid = static_cast<const char*>(oid);
    }
    if (auto* value = static_cast<berval*>(block->pointers[SLAPI_EXT_OP_RET_VALUE])) {
        result.responseValue = std::string(value->bv_val, value->bv_len);
    }
    host().sent.push_back(result);
}

Slapi_PBlock* slapi_search_internal(const char* base, int scope, const char* filter, LDAPControl**, char**, int) {
    // Counted ahead of the refusal below, so refused searches count as well, while
    // openSearchBlocks rises only when a block is returned.
    ++host().searches;
    if (host().searchFails || scope != LDAP_SCOPE_BASE || std::string(filter) != "(objectclass=*)") {
        return nullptr;
    }
    auto* block = new slapi_pblock;
    ++host().openSearchBlocks;
    auto found = host().entries.find(base);
    // A forced code wins over the lookup and gives no entries, even if it is LDAP_SUCCESS. An
    // empty list reads as null through slapi_pblock_get.
    if (host().searchCode) {
        block->searchCode = *host().searchCode;
    } else if (found == host().entries.end()) {
        block->searchCode = LDAP_NO_SUCH_OBJECT;
    } else if (host().searchFindsNothing != base) {
        block->entries = {fakehost::newEntry(base, found->second), nullptr};
    }
    return block;
}

void slapi_free_search_results_internal(Slapi_PBlock* block) {
    // The list's closing null is deleted too, which does nothing.
    for (Slapi_Entry* entry : block->entries) {
        delete entry;
    }
    block->entries.clear();
}

int slapi_entry_attr_find(const Slapi_Entry* entry, const char* type, Slapi_Attr** attribute) {
    auto found = const_cast<Slapi_Entry*>(entry)->attributes.find(type);
    if (found == entry->attributes.end()) {
        return -1;
    }
    *attribute = &found->second;
    return 0;
}

int slapi_attr_get_values(const Slapi_Attr* attribute, berval*** values) {
    *values = const_cast<berval**>(attribute->pointers.data());
    return 0;
}

// On 0 the clear text is a new allocation for the caller to free, or null for "{NULL}". On 1 plain
// is the cipher pointer itself, so freeing both would free it twice. On -1 plain is not written.
int pw_rever_decode(char* cipher, char** plain, const char*) {
    std::string stored = cipher;
    if (stored.rfind("{REV}", 0) == 0) {
        *plain = slapi_ch_strdup(stored.c_str() + 5);
        return 0;
    }
    if (stored.rfind("{BAD}", 0) == 0) {
        return -1;
    }
    if (stored == "{NULL}") {
        *plain = nullptr;
        return 0;
    }
    *plain = cipher;
    return 1;
}

// Like the real server, an operation without a backend may do anything.
int slapi_access_allowed(Slapi_PBlock* block, Slapi_Entry*, char* attribute, berval*, int access) {
    // Comes before the rights, so comparable matters only once the block has a backend.
    if (block->pointers[SLAPI_BACKEND] == nullptr) {
        return LDAP_SUCCESS;
    }
    return access == SLAPI_ACL_COMPARE && host().comparable.count(attribute) != 0 ? LDAP_SUCCESS
                                                                                   : LDAP_INSUFFICIENT_ACCESS;
}

const Slapi_DN* slapi_entry_get_sdn_const(const Slapi_Entry* entry) {
    return &entry->sdn;
}

Slapi_DN* slapi_sdn_new_dn_byref(const char* dn) {
    return new slapi_dn{dn};
}

void slapi_sdn_free(Slapi_DN** sdn) {
    delete *sdn;
    *sdn = nullptr;
}

// The backend of the longest suffix that holds the DN, else the default backend.
Slapi_Backend* slapi_be_select(const Slapi_DN* sdn) {
    // Only its address is used, as a non-null handle that differs from every suffix's.
    static int defaultBackend;
    const std::string* holder = nullptr;
    for (const std::string& suffix : host().suffixes) {
        // The comma makes a match start at a component: "ou=a,o=x" is under "o=x", compared from
        // index 8 - 3 - 1 = 4, but "foo=x" is not. The size test goes first because the unsigned
        // subtraction would wrap for a short DN.
        bool holds = sdn->dn == suffix || (sdn->dn.size() > suffix.size() &&
                                           sdn->dn.compare(sdn->dn.size() - suffix.size() - 1, std::string::npos,
                                                           "," + suffix) == 0);
        if (holds && (holder == nullptr || suffix.size() > holder->size())) {
            holder = &suffix;
        }
    }
    return holder != nullptr ? reinterpret_cast<Slapi_Backend*>(const_cast<std::string*>(holder))
                             : reinterpret_cast<Slapi_Backend*>(&defaultBackend);
}

const char* slapi_dn_find_parent(const char* dn) {
    // "ou=a,o=x" gives "o=x", a pointer into the argument that the caller must not free; "o=x"
    // gives null.
    const char* comma = std::strchr(dn, ',');
    return comma != nullptr ? comma + 1 : nullptr;
}

int slapi_ct_memcmp(const void* first, const void* second, size_t length) {
    unsigned char difference = 0;
    for (size_t i = 0; i < length; ++i) {
        // Collects the differing bits without leaving early, so the number of steps does not
        // depend on where the inputs differ. The result tells equal from unequal, not which is
        // greater.
        difference |= static_cast<const unsigned char*>(first)[i] ^ static_cast<const unsigned char*>(second)[i];
    }
    return difference != 0 ? 1 : 0;
}
